// How stored definitions look on this desktop: their colours (kept readable on
// the desktop's own), their fonts
// (with stand-ins for families missing here), the scaling at creation, and
// the stored icons and images. Where each is applied is left to the form and
// its controls.
#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QString>

#include "toolkit/core/form_definition.h"

namespace toolkit {

QColor qtColor(Color color);
// A control's text colour: its own font's, or the window text colour where it
// takes its parent's font. Named, not resolved: a desktop colour (clWindowText)
// is read from the desktop's palette each time the control's colours are set.
Color textColor(const ControlDefinition& control);
// Gives a control's text the colour `color` in the active and inactive
// groups of `palette`, where it reads on the `background` role there; where
// the desktop's colours would put it below 4.5:1, the nearest colour of its
// hue that reaches that. Disabled text keeps the palette's disabled colour.
void setReadableTextColor(QPalette& palette, QPalette::ColorRole text,
                          QPalette::ColorRole background, const QColor& color);

// The colour of a box's border in the palette's current group: its shadow
// colour, or its selection colour for the box with the focus, darkened or
// lightened by as little as makes it stand out from the window at 3:1.
QColor borderColor(const QPalette& palette, bool focused);

// The font at the definition's pixel height times `scale`. A family missing
// here is replaced by its stand-in.
QFont qtFont(const FontDefinition& font, double scale);
// The font at the point size its pixel height has at `pixelsPerInch`: a
// window's own font keeps that point size on every screen.
QFont atPointSize(const FontDefinition& font, int pixelsPerInch);

// The factor by which a form's controls grow on this screen (1 where
// nothing scales), and a control's rectangle grown by it.
double creationScale(const FormDefinition& form);
QRect scaledRect(const ControlDefinition& control, double scale);

// A stored image, read as the format its name ends with. Qt's probing of the
// format is off: it would load every image-format plugin (GIF, ICO, JPEG,
// with libjpeg) to ask each about two small XPM pictures.
QImage storedImage(const QString& path);
// The images of a stored icon (e.g. MAINICON); with `size`, only that size.
QIcon storedIcon(const QString& name, int size = 0);

}  // namespace toolkit
