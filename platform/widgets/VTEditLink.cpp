/*
 * Implements the base edit link: SetTarget binds it to a tree cell, SetEditor gives it an editor
 * widget on the tree's editor parent, and BeginEdit shows that editor and installs a watcher
 * object as its event filter. The watcher passes focus loss and key presses back to the link,
 * which ends or cancels the edit through the tree. StopWatching detaches the watcher before the
 * editor is replaced, cancelled or destroyed; the watcher is freed later, so an event already
 * inside its filter finishes with a null link.
 */
#include "platform/widgets/VTEditLink.h"

#include <QComboBox>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>

// The event filter of an edit link. A separate object, freed later, so that the link may be
// released by the tree while the filter is still handling the editor's event.
class TEditLinkWatcher : public QObject {
public:
    explicit TEditLinkWatcher(TBaseEditLink* link) : link_(link) {}
    void Forget() { link_ = nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // After Forget the link may be gone, so every event passes through untouched.
        if (!link_) return false;
        if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // A drop-down list opening takes the focus for a while; that ends nothing.
            if (reason == Qt::PopupFocusReason) return false;
            // A combo box whose list view is still shown keeps the edit open, whatever the focus
            // reason says.
            if (auto* combo = qobject_cast<QComboBox*>(watched); combo && combo->view()->isVisible())
                return false;
            link_->EditorFocusLost();
            return true;
        }
        if (event->type() == QEvent::KeyPress) return link_->EditorKeyDown(static_cast<QKeyEvent*>(event));
        return false;
    }

private:
    TBaseEditLink* link_;
};

TBaseEditLink::TBaseEditLink() = default;

TBaseEditLink::~TBaseEditLink() {
    StopWatching();
    if (editor_) {
        editor_->hide();
        // Freed later rather than at once: the editor may still be handling the key or focus event
        // that led to this link's release.
        editor_->deleteLater();
    }
}

void TBaseEditLink::SetTarget(TVirtualStringTree* Tree, PVirtualNode Node, int Column) {
    tree_ = Tree;
    node_ = Node;
    column_ = Column;
}

void TBaseEditLink::SetEditor(QWidget* Editor) {
    StopWatching();
    if (editor_) {
        editor_->hide();
        editor_->deleteLater();
    }
    editor_ = Editor;
    if (editor_) {
        if (tree_) editor_->setParent(tree_->EditorParent());
        editor_->hide();
    }
}

bool TBaseEditLink::BeginEdit() {
    if (!editor_) return true;
    editor_->show();
    editor_->raise();
    editor_->setFocus(Qt::OtherFocusReason);
    if (!watcher_) {
        watcher_ = new TEditLinkWatcher(this);
        editor_->installEventFilter(watcher_);
    }
    // The list opens at once only where the mouse pointer lies inside the focused cell, in the
    // viewport's coordinates.
    if (auto* combo = qobject_cast<QComboBox*>(editor_.data()); combo && tree_ && tree_->FocusedNode()) {
        const QRect cell = tree_->GetDisplayRect(tree_->FocusedNode(), tree_->FocusedColumn());
        const QPoint mouse = tree_->EditorParent()->mapFromGlobal(QCursor::pos());
        if (cell.contains(mouse)) combo->showPopup();
    }
    return true;
}

void TBaseEditLink::StopWatching() {
    if (!watcher_) return;
    watcher_->Forget();
    if (editor_) editor_->removeEventFilter(watcher_);
    watcher_->deleteLater();
    watcher_ = nullptr;
}

void TBaseEditLink::HideEditor() {
    if (editor_) editor_->hide();
}

bool TBaseEditLink::CancelEdit() {
    StopWatching();
    HideEditor();
    return true;
}

QRect TBaseEditLink::GetBounds() const {
    return editor_ ? editor_->geometry() : QRect();
}

void TBaseEditLink::SetBounds(const QRect& R) {
    if (editor_) editor_->setGeometry(R);
}

bool TBaseEditLink::EditorKeyDown(QKeyEvent* Event) {
    if (Event->key() == Qt::Key_Escape && tree_) {
        tree_->CancelEditNode();
        return true;
    }
    return false;
}

void TBaseEditLink::EditorFocusLost() {
    if (tree_) tree_->EndEditNode();
}
