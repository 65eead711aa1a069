#pragma once
// A base for edit links that place one editor widget over the edited cell. While the edit runs,
// the link watches its editor: the editor losing the keyboard focus ends the edit (the value is
// committed), Escape cancels it. Derived links create the editor in PrepareEdit and commit in
// EndEdit; their own key handling goes into EditorKeyDown.

#include "platform/widgets/VirtualTrees.h"

#include <QPointer>

class QKeyEvent;
class TEditLinkWatcher;

class TBaseEditLink : public IVTEditLink {
public:
    TBaseEditLink();
    ~TBaseEditLink() override;
    TBaseEditLink(const TBaseEditLink&) = delete;
    TBaseEditLink& operator=(const TBaseEditLink&) = delete;

    // Shows the editor and gives it the keyboard focus; a drop-down list opens at once when the
    // mouse lies inside the edited cell. True.
    bool BeginEdit() override;
    // Stops watching the editor and hides it. True.
    bool CancelEdit() override;
    QRect GetBounds() const override;
    void SetBounds(const QRect& R) override;
    // The base neither prepares nor commits.
    bool PrepareEdit(TVirtualStringTree*, PVirtualNode, int) override { return false; }
    bool EndEdit() override { return false; }

    QWidget* Editor() const { return editor_; }
    TVirtualStringTree* Tree() const { return tree_; }
    PVirtualNode Node() const { return node_; }
    int Column() const { return column_; }

    // A key pressed in the editor while it is watched; true consumes it. The base cancels on
    // Escape.
    virtual bool EditorKeyDown(QKeyEvent* Event);
    // Called by the watcher when the editor lost the focus to another widget.
    void EditorFocusLost();

protected:
    // Replaces the editor (the old one is freed); the new one is hidden on the tree.
    void SetEditor(QWidget* Editor);
    void SetTarget(TVirtualStringTree* Tree, PVirtualNode Node, int Column);
    // Stops watching the editor (the link's key and focus handling ends).
    void StopWatching();
    void HideEditor();

private:
    QPointer<QWidget> editor_;
    TVirtualStringTree* tree_ = nullptr;
    PVirtualNode node_ = nullptr;
    int column_ = -1;
    TEditLinkWatcher* watcher_ = nullptr;
};
