#pragma once
// Base of the client's windows but the main window and the about box: font "微软雅黑", 14 px.

#include <QDialog>
#include <utility>

class TfrmBaseForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBaseForm(QWidget *parent = nullptr);

    // Makes a window and runs its creation step once the subclass is complete (a base constructor
    // cannot reach the subclass's virtual operations).
    template <class T, class... A>
    static T *create(QWidget *owner, A &&...args)
    {
        T *w = new T(owner, std::forward<A>(args)...);
        w->created();
        return w;
    }
    // Runs the creation step once; a window made with plain new runs it at its first showing.
    void created();
    bool wasCreated() const { return m_created; }

    // Escape and the like: a window docked in a tab stays; it goes only by its own "关闭".
    void reject() override;

protected:
    virtual void creationStep() {}

private:
    bool m_created = false;
};
