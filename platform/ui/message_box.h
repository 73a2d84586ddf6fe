#pragma once
// The programs' message box: the application title as caption, the text as written (texts
// from outside, such as an FTP server's reply, are never taken as markup), an error symbol or
// none, and one OK button, which has the keyboard. It always fits the screen: a text too large
// for the box scrolls inside it, so that all of it can be read and the button reached. It is
// wide enough for its title in a window manager's title bar, and centred on the screen with its
// final size, its frame included.
#include <QDialog>

#include "platform/ui/application.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace kvtu::ui {

class MessageBox : public QDialog {
    Q_OBJECT
  public:
    MessageBox(MessageKind kind, const QString& title, const QString& text,
               QWidget* parent = nullptr);

    // Shows the box until the user closes it.
    void run();

    QString text() const;
    QPushButton& ok_button() const { return *ok_; }
    // The part of the box that shows the text; it scrolls when the text is larger.
    QScrollArea& text_area() const { return *area_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void fit_to_screen();
    void follow_window_state(Qt::WindowState state);

    QLabel* text_ = nullptr;
    QScrollArea* area_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace kvtu::ui
