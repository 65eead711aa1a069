/*
 * Converts between stored colour integers and QColor, and pushes a colour scheme onto a widget
 * hierarchy. Trees get their own colouring, splitters and plain frames get a filled background,
 * and the walk recurses through every descendant.
 */
#include "app/widgets/ColorScheme.h"

#include "platform/widgets/VirtualTrees.h"
#include "project/ColorParameters.h"
#include "project/ui/TreeColors.h"

#include <QApplication>
#include <QFrame>
#include <QPalette>
#include <QSplitter>

QColor ColorFromValue(int32_t value) {
    // The two reserved values map to the current palette. Any other value keeps red in the low
    // byte, green in the next and blue in the third, and its top byte is ignored. Example:
    // 0x804020 gives red 0x20, green 0x40, blue 0x80.
    const QPalette palette = QApplication::palette();
    if (value == ColorBtnFace) return palette.color(QPalette::Button);
    if (value == ColorWindowText) return palette.color(QPalette::WindowText);
    const auto v = static_cast<uint32_t>(value);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

int32_t ColorToValue(const QColor& color) {
    // Packs the colour the same way with the top byte zero; alpha is dropped.
    return int32_t(uint32_t(color.red()) | (uint32_t(color.green()) << 8) | (uint32_t(color.blue()) << 16));
}

namespace {

void SetBackground(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

bool IsPanel(const QWidget* widget) {
    // Matches QFrame exactly; subclasses such as labels are not treated as panels.
    return widget->metaObject() == &QFrame::staticMetaObject;
}

} // namespace

void ApplyColorScheme(const TColorParameter& Colors, QWidget* Control) {
    if (Control == nullptr) return;
    const QList<QWidget*> children = Control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (auto* tree = qobject_cast<TVirtualStringTree*>(child))
            ApplyTreeColors(Colors, tree);
        else if (auto* splitter = qobject_cast<QSplitter*>(child)) {
            for (int i = 0; i < splitter->count(); ++i)
                SetBackground(splitter->handle(i), ColorFromValue(Colors.GetColor(ColorSplitter)));
            SetBackground(splitter, ColorFromValue(Colors.GetColor(ColorSplitter)));
        } else if (IsPanel(child))
            SetBackground(child, ColorFromValue(Colors.GetColor(ColorBackground)));
    }
    // The recursion runs after the direct children are coloured, so each descendant is visited
    // once.
    for (QWidget* child : children) ApplyColorScheme(Colors, child);
}
