#include "message_box.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWindow>
#include <algorithm>

#include "platform/ui/window_placement.h"
#include "platform/ui/window_system.h"

namespace kvtu::ui {

namespace {

// Room for the window manager's frame around the box, which is not known before it is shown:
// a title bar and borders.
const QSize frame_room(32, 64);

// The caption's width in the window manager's title bar, whose font the program cannot know:
// measured bold and a quarter larger than the program's own title font, with room for an icon
// or menu button and three buttons beside it (IceWM's and Qt's Wayland title bars have these).
int caption_width(const QString& caption) {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * 1.25);
    } else {
        font.setPixelSize(font.pixelSize() * 5 / 4);
    }
    constexpr int buttons_room = 4 * 28;
    return QFontMetrics(font).horizontalAdvance(caption) + buttons_room;
}

}  // namespace

MessageBox::MessageBox(MessageKind kind, const QString& title, const QString& text, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(title);
    setModal(true);
    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(window_size_constraint());
    int text_column = 0;
    if (kind == MessageKind::error) {
        auto* symbol = new QLabel(this);
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        symbol->setPixmap(
            style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(size, size));
        grid->addWidget(symbol, 0, 0, Qt::AlignTop);
        text_column = 1;
    }

    text_ = new QLabel;
    text_->setTextFormat(Qt::PlainText);
    text_->setText(text);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text_->setTextInteractionFlags(Qt::TextInteractionFlags(
        style()->styleHint(QStyle::SH_MessageBox_TextInteractionFlags, nullptr, this)));
    area_ = new QScrollArea(this);
    area_->setFrameShape(QFrame::NoFrame);
    area_->setWidgetResizable(true);
    area_->setWidget(text_);
    area_->viewport()->setAutoFillBackground(false);
    text_->setAutoFillBackground(false);
    grid->addWidget(area_, 0, text_column);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setCenterButtons(
        style()->styleHint(QStyle::SH_MessageBox_CenterButtons, nullptr, this) != 0);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    grid->addWidget(buttons, 1, 0, 1, text_column + 1);
    // A box given more room than it needs (maximised, where the window system decides) keeps
    // its contents together in its top left corner.
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(text_column + 1, 1);

    fit_to_screen();
    ok_->setFocus();
    center_on_first_show(*this);
}

void MessageBox::run() {
    // Hiding the box ends its modal loop; a box shown anew after a minimise goes on with it.
    do {
        exec();
    } while (isVisible());
}

void MessageBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (on_wayland() && windowHandle() != nullptr) {
        connect(windowHandle(), &QWindow::windowStateChanged, this,
                &MessageBox::follow_window_state, Qt::UniqueConnection);
    }
}

void MessageBox::follow_window_state(Qt::WindowState state) {
    if (state != Qt::WindowMinimized) return;
    // Qt's Wayland title bar minimises any window, and a Wayland client cannot restore one: the
    // box that holds the program's input would be lost. Shown anew, it is mapped normal.
    QMetaObject::invokeMethod(
        this,
        [this] {
            hide();
            show();
        },
        Qt::QueuedConnection);
}

QString MessageBox::text() const {
    return text_->text();
}

void MessageBox::fit_to_screen() {
    QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    const QRect free_area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 640, 480);

    // As message boxes do: one line up to a soft limit, wrapped at that width beyond it.
    const int soft_limit = std::min(free_area.width() / 2, 500);
    text_->setWordWrap(false);
    QSize text_size = text_->sizeHint();
    if (text_size.width() > soft_limit) {
        text_->setWordWrap(true);
        const int width = std::max(soft_limit, text_->minimumSizeHint().width());
        text_size = QSize(width, text_->heightForWidth(width));
    }

    // What the box needs around the text, and so the most the text may take of the screen.
    area_->setFixedSize(text_size);
    layout()->activate();
    const QSize around = layout()->totalSizeHint() - text_size;
    const QSize room = free_area.size() - frame_room - around;
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area_);
    bool vertical = text_size.height() > room.height();
    const bool horizontal = text_size.width() + (vertical ? bar : 0) > room.width();
    if (horizontal) vertical = text_size.height() + bar > room.height();
    QSize shown(text_size.width() + (vertical ? bar : 0),
                text_size.height() + (horizontal ? bar : 0));
    shown = shown.boundedTo(room);

    // Wide enough for the caption, as the platform's own boxes grow to theirs.
    const int least_width = std::min(caption_width(windowTitle()), room.width() + around.width());
    shown.setWidth(std::max(shown.width(), least_width - around.width()));
    area_->setFixedSize(shown);
}

}  // namespace kvtu::ui
