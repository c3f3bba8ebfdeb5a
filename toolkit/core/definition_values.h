// The named values a stored definition gives its properties, which the
// value readers (properties.h) and the definitions themselves share.
#pragma once

namespace toolkit {

// The colours a definition may name. System colours follow the desktop's
// palette; the others are fixed.
enum class Color { BtnFace, Window, WindowText, InfoBk, InfoText, Navy, Black, White };

enum class BiDiMode { LeftToRight, RightToLeft };

}  // namespace toolkit
