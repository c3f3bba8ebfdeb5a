// How long pasting ten megabytes of clipboard text into each lesson box
// takes. The box has a handful of positions, so a paste must stop reading
// once they run out: the figures should not grow with the clipboard.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "toolkit/core/mask_model.h"

namespace {

constexpr std::size_t kClipboardBytes = 10U << 20;

std::string clipboard(std::string_view piece) {
  std::string text;
  text.reserve(kClipboardBytes + piece.size());
  while (text.size() < kClipboardBytes) text += piece;
  return text;
}

// Digits only, or digits among characters the boxes refuse: letters,
// Cyrillic, punctuation, line breaks and a byte that is no UTF-8.
const std::string& digits() {
  static const std::string text = clipboard("0110100111");
  return text;
}
const std::string& mixed() {
  static const std::string text = clipboard("1x0\xD0\xB6-\r\n9\xFF z\xE2\x82\xAC");
  return text;
}

void paste(benchmark::State& state, const char* mask, const std::string& text) {
  toolkit::MaskModel box{toolkit::EditMask(mask)};
  for (auto _ : state) {
    box.selectAll();
    box.paste(text);
    benchmark::DoNotOptimize(box.selectionStart());
  }
  state.counters["clipboard_MB"] = static_cast<double>(text.size()) / (1U << 20);
}

void binaryDigits(benchmark::State& s) { paste(s, "999999999999;1; ", digits()); }
void binaryMixed(benchmark::State& s) { paste(s, "999999999999;1; ", mixed()); }
void tetradDigits(benchmark::State& s) { paste(s, "0000;1; ", digits()); }
void tetradMixed(benchmark::State& s) { paste(s, "0000;1; ", mixed()); }
void codeDigits(benchmark::State& s) { paste(s, ">AAA;1; ", digits()); }
void codeMixed(benchmark::State& s) { paste(s, ">AAA;1; ", mixed()); }

}  // namespace

BENCHMARK(binaryDigits);
BENCHMARK(binaryMixed);
BENCHMARK(tetradDigits);
BENCHMARK(tetradMixed);
BENCHMARK(codeDigits);
BENCHMARK(codeMixed);

BENCHMARK_MAIN();
