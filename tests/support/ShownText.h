#pragma once
// What a label or a tooltip shows of its text, read the way Qt reads it: a text in rich-text
// format (or, in the automatic format, one that looks like markup) as its characters once its
// markup is taken out, any other as it stands. Tests compare it with the text a file held.

#include <QLabel>
#include <QString>
#include <QTextDocument>
#include <QToolTip>

inline QString ShownText(const QString& text, Qt::TextFormat format = Qt::AutoText) {
    const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich) return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

inline QString ShownText(const QLabel* label) {
    return label ? ShownText(label->text(), label->textFormat()) : QString();
}

// The tooltip in view (empty when none is).
inline QString ShownToolTip() {
    return QToolTip::isVisible() ? ShownText(QToolTip::text()) : QString();
}
