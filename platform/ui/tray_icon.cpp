#include "tray_icon.h"

#include <QGuiApplication>
#include <QSystemTrayIcon>

#include "platform/ui/text.h"

namespace kvtu::ui {

namespace {
bool assumed_notification_area = false;
}

TrayIcon::TrayIcon(QObject* parent) : QObject(parent) {}

void TrayIcon::make_system_icon() {
    if (system_icon_ != nullptr) return;
    // On X11 Qt docks a shown icon by itself whenever a notification area appears: one that
    // comes after the program (a panel started later, as at log-on) or anew (a restarted
    // panel). Elsewhere an icon is made only once there is a notification area to show it in.
    if (QGuiApplication::platformName() != QLatin1String("xcb") &&
        !QSystemTrayIcon::isSystemTrayAvailable()) {
        return;
    }
    system_icon_ = new QSystemTrayIcon(icon_, this);
    system_icon_->setToolTip(to_qstring(tip_));
    connect(system_icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                switch (reason) {
                    case QSystemTrayIcon::Trigger:
                        deliver(left_button_down);
                        break;
                    case QSystemTrayIcon::DoubleClick:
                        deliver(left_button_double_click);
                        break;
                    case QSystemTrayIcon::Context:
                        deliver(right_button_down);
                        break;
                    default:
                        break;
                }
            });
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::set_icon(const QIcon& icon) {
    icon_ = icon;
    if (system_icon_ != nullptr) system_icon_->setIcon(icon_);
}

void TrayIcon::set_tip(const std::string& tip) {
    tip_ = tip.substr(0, tip_capacity - 1);
    if (system_icon_ != nullptr) system_icon_->setToolTip(to_qstring(tip_));
}

bool TrayIcon::add() {
    if (present_) return false;
    present_ = true;
    // Shown also while there is no notification area, where one that comes later takes it.
    show_in_notification_area();
    return true;
}

bool TrayIcon::show_in_notification_area() {
    if (!present_) return false;
    if (assumed_notification_area) return true;
    make_system_icon();
    if (system_icon_ == nullptr) return false;
    system_icon_->show();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool TrayIcon::remove() {
    if (!present_) return false;
    present_ = false;
    if (system_icon_ != nullptr) system_icon_->hide();
    return true;
}

bool TrayIcon::notification_area_available() {
    return assumed_notification_area || QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::assume_notification_area(bool available) {
    assumed_notification_area = available;
}

void TrayIcon::deliver(int mouse_message) {
    emit callback(mouse_message);
}

}  // namespace kvtu::ui
