/*
 * Builds the labels and the note that name ignored or marked project values. A property id is
 * looked up in the stored-input table, and its label comes from the dialog caption and field
 * labels, else the input tree's label, else the drawing's quick-editor hint. A property outside
 * the table takes the page's label instead. The note gathers these labels, drops empty and
 * repeated ones, and lists them under one heading.
 */
#include "app/core/IgnoredValues.h"

#include "app/core/InputDomains.h"
#include "app/core/QuickEditorRules.h"
#include "project/ParamIds.h"
#include "project/ProjectDocument.h"

#include <algorithm>
#include <string>

namespace {

std::u16string Text(const TInputTexts& texts, int32_t id) {
    // Without a text callback every text is empty, so such labels are dropped by the note.
    return texts ? texts(id) : std::u16string();
}

} // namespace

int32_t InputNodeOfProperty(int32_t propertyId) {
    const TStoredInput* row = FindStoredInput(propertyId);
    return row ? row->Node : 0;
}

std::u16string IgnoredValueLabel(const TParameters& project, int32_t propertyId, const TInputTexts& texts,
                                 const TPageLabels& pageLabels) {
    const TStoredInput* row = FindStoredInput(propertyId);
    if (row == nullptr) return pageLabels ? pageLabels(propertyId) : std::u16string();
    if (row->DialogCaption != 0 || row->FieldLabel[0] != 0) {
        // Example: caption "A" with field "B" gives "A: B"; without a caption, two fields are
        // joined by one space.
        std::u16string label = row->DialogCaption != 0 ? Text(texts, row->DialogCaption) + u":" : u"";
        for (int32_t field : row->FieldLabel)
            if (field != 0) label += (label.empty() ? u"" : u" ") + Text(texts, field);
        return label;
    }
    if (FindInputNodeDef(row->Node) != nullptr) return InputLabelText(row->Node, texts);
    const TQuickEditSetup quick = QuickEditSetup(project, row->Node);
    return quick.Known ? Text(texts, quick.HintId) : std::u16string();
}

std::u16string IgnoredValuesMessage(const TParameters& project, const TInputTexts& texts,
                                    const TPageLabels& pageLabels, const std::vector<TStoredFault>& marked) {
    std::vector<std::u16string> lines;
    const auto add = [&lines](const std::u16string& line) {
        // Keeps the first occurrence's order, so ignored values come before marked ones.
        if (!line.empty() && std::find(lines.begin(), lines.end(), line) == lines.end())
            lines.push_back(line);
    };
    for (int32_t id : project.IgnoredValueIds) add(IgnoredValueLabel(project, id, texts, pageLabels));
    for (const TStoredFault& fault : marked) {
        std::u16string line = IgnoredValueLabel(project, fault.Property, texts, pageLabels);
        // A marked value without a label of its own falls back to the label of its fault's node.
        if (line.empty() && FindInputNodeDef(fault.Node) != nullptr) line = InputLabelText(fault.Node, texts);
        add(line);
    }
    if (lines.empty()) return {};
    std::u16string message = Text(texts, TextIgnoredValue) + u':';
    for (const std::u16string& line : lines) message += u"\n" + line;
    return message;
}
