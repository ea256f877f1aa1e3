// The Qt side of one control: a real widget kept in step with the control's model. A model
// change reaches OnModelChange and is copied into the widget with the widget's signals taken as
// the program's own doing; a signal that comes from the user calls the model's User* operation.
#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <memory>

#include "ui/control.h"

namespace ui::qt {

class DialogWindow;

class ControlPeerBase : public ControlPeer {
  public:
    ControlPeerBase(DialogWindow& window, Control& control);
    ~ControlPeerBase() override;
    ControlPeerBase(const ControlPeerBase&) = delete;
    ControlPeerBase& operator=(const ControlPeerBase&) = delete;

    void OnModelChange(Control& control, const ChangeEvent& change) final;

    QWidget* Widget() const { return widget_; }
    Control& Model() const { return *control_; }
    // Copies the model's whole state into the widget.
    void Sync();
    // The dialog has been shown for the first time: state that needs the final layout.
    virtual void Shown() {}
    // Puts the widget where its template rectangle, moved and grown by `stretch` of the
    // window's `extra` size beyond its template, says.
    void Stretch(const ControlStretch& stretch, QSize extra);

  protected:
    // Subclass constructors make their widget, then call this.
    void SetWidget(QWidget* widget);
    DialogWindow& Window() const { return window_; }
    // The object that owns the widget's signal connections: they end with the peer.
    QObject* Context() const { return context_.get(); }
    // True while a model change is copied into the widget: signals then are not the user's.
    bool Updating() const;

    class UpdateScope {
      public:
        explicit UpdateScope(ControlPeerBase& peer) : peer_(peer) { ++peer_.updating_; }
        ~UpdateScope() { --peer_.updating_; }
        UpdateScope(const UpdateScope&) = delete;
        UpdateScope& operator=(const UpdateScope&) = delete;

      private:
        ControlPeerBase& peer_;
    };

    // The template's rectangle in pixels; a kind may adjust it.
    virtual QRect Geometry() const;
    virtual void ApplyText() {}
    virtual void ApplyStyle() {}
    // The kind's own state (items, selection, ...), all of it.
    virtual void SyncKind() {}
    // Changes that only this kind knows.
    virtual void Apply(const ChangeEvent& change) { (void)change; }

  private:
    void ApplyFont();
    QRect Placement() const;

    DialogWindow& window_;
    Control* control_;
    QWidget* widget_ = nullptr;
    std::unique_ptr<QObject> context_;
    int updating_ = 0;
    ControlStretch stretch_;
    QSize extra_{0, 0};
};

// The widget that shows a control of an open dialog, or nullptr.
QWidget* WidgetOf(const Control& control);

}  // namespace ui::qt
