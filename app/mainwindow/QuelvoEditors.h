#pragma once
// The in-place editor of the input trees: an edit link that opens a numeric editor or a
// drop-down list over a value cell, stores the value through the input rules when the edit
// ends, and moves the edit with Enter, Up and Down across both input trees.

#include "app/core/EditExitProcedures.h"
#include "platform/widgets/VirtualTrees.h"

class QComboBox;
class TParameters;
class TQuelvoTreeHandler;
class TValidateEdit;

// The numeric editor as the input rules see it.
class TValidateEditValue : public IEditValue {
public:
    explicit TValidateEditValue(TValidateEdit* edit) : FEdit(edit) {}
    double GetValue() const override;
    void SetValue(double value) override;

private:
    TValidateEdit* FEdit;
};

class TQuelvoEditLink : public TBaseEditLink {
public:
    explicit TQuelvoEditLink(TQuelvoTreeHandler* Handler);
    ~TQuelvoEditLink() override;

    bool PrepareEdit(TVirtualStringTree* Tree, PVirtualNode Node, int Column) override;
    bool EndEdit() override;
    bool EditorKeyDown(QKeyEvent* Event) override;

    // Whether an edit of this link stored a value different from the old one.
    bool Changed() const { return FChanged; }
    TValidateEdit* NumericEditor() const;
    QComboBox* ListEditor() const;

private:
    void ListChanged();

    TQuelvoTreeHandler* FHandler;
    TParameters* FProject;
    bool FChanged = false;
    bool FFilling = false;
};
