/*
 * Tests the launcher's main window through LauncherTest: its placement, layout and popup menu,
 * dragging by the background, hiding to the notification icon, the start-minimised setting, a bad
 * settings store, starting helper programs and ending the loop. Each test creates the windows from
 * the sandbox store, drives them with the input helpers or with messages delivered straight to the
 * tray icon, and checks geometry, visibility, drag_active and the recorded message boxes.
 * assume_notification_area and assume_network_state decide which desktop the code believes it runs
 * on, and TearDown resets both. Tests that run the application loop schedule a QTimer that calls
 * terminate, so the loop always returns.
 */
#include <net/if.h>
#include <sys/socket.h>
#include <QCursor>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "../core/hive_test_files.h"
#include "launcher_fixture.h"
#include "platform/net/connection_state.h"
#include "standin_record.h"
#include "test_environment.h"

namespace kvtu::launcher::test {
namespace {

using kvtu::test::await_standin_record;
using kvtu::test::install_dir;
using kvtu::test::place_standin;
using kvtu::test::record_standin_to;
using kvtu::test::sandbox;

TEST_F(LauncherTest, WindowsAreCentredWhenFirstShownAndKeepTheirPlaceAfterwards) {
    ui::TrayIcon::assume_notification_area(true);
    start();
    const QRect area = main_form->screen()->availableGeometry();
    // On first show, the frame's centre is the centre of the screen's available area.
    EXPECT_EQ(main_form->frameGeometry().center(), area.center());

    // Dragged elsewhere, hidden to the icon and shown again, it stays where it was dragged.
    mouse(*main_form, QEvent::MouseButtonPress, Qt::LeftButton, bare_background());
    // The left button is held while the pointer moves (10, 20), so the window follows by the same
    // amount.
    mouse(*main_form, QEvent::MouseMove, Qt::LeftButton, bare_background() + QPoint(10, 20));
    // The window followed the pointer, which is over the grabbed point again.
    mouse(*main_form, QEvent::MouseButtonRelease, Qt::LeftButton, bare_background());
    const QPoint dragged = main_form->pos();
    // The centre moved by exactly the pointer's movement.
    EXPECT_EQ(main_form->frameGeometry().center(), area.center() + QPoint(10, 20));
    click(picture("img_minimize"));
    main_form->tray_icon().deliver(ui::TrayIcon::left_button_down);
    // Hiding to the icon and restoring with left_button_down keeps the dragged position instead of
    // centring again.
    EXPECT_EQ(main_form->pos(), dragged);

    click(picture("img_setup"));
    // The setup dialog, first shown now, is centred on its own, whatever the main window's place.
    EXPECT_EQ(form_setup->frameGeometry().center(), area.center());
}

TEST_F(LauncherTest, MainWindowHasItsDesignedShapeAndComponents) {
    start();
    // The window is 372 by 273 while the background picture's bounds are 385 by 281, larger than
    // the window.
    EXPECT_EQ(main_form->size(), QSize(372, 273));
    // The taskbar entry reads the application title.
    EXPECT_EQ(main_form->windowTitle(), "KVT:U Vavaver v1.0.6");
    EXPECT_TRUE(main_form->windowFlags().testFlag(Qt::FramelessWindowHint));

    struct Expected {
        const char* name;
        QRect bounds;
        bool hand;
    };
    // Every control except the background shows the pointing hand.
    for (const Expected& expected : {
             Expected{"img_background", {0, 0, 385, 281}, false},
             Expected{"img_setup", {320, 0, 14, 13}, true},
             Expected{"img_minimize", {336, 0, 14, 13}, true},
             Expected{"img_close", {351, 0, 14, 13}, true},
             Expected{"img_serverdetails", {275, 215, 81, 17}, true},
             Expected{"img_launch", {7, 251, 82, 16}, true},
             Expected{"img_join", {292, 199, 64, 16}, true},
             Expected{"img_query", {318, 241, 38, 17}, true},
         }) {
        ui::PictureControl& control = picture(expected.name);
        EXPECT_EQ(control.geometry(), expected.bounds) << expected.name;
        EXPECT_EQ(control.cursor().shape() == Qt::PointingHandCursor, expected.hand)
            << expected.name;
    }
    EXPECT_EQ(picture("img_query").toolTip(), "Query Gameserver");
    EXPECT_TRUE(picture("img_query").hasScaledContents());
    // Lowest in the stacking order, under every other control.
    EXPECT_EQ(main_form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).first()->objectName(),
              "img_background");

    const auto label = [](const char* name) { return main_form->findChild<QLabel*>(name); };
    EXPECT_EQ(label("label_beta196")->text(), "1.96b");
    EXPECT_EQ(label("label_beta196")->pos(), QPoint(8, 233));
    EXPECT_EQ(label("label_help_196b")->text(), "(?)");
    EXPECT_EQ(label("label_help_196b")->pos(), QPoint(46, 233));
    EXPECT_EQ(label("label_tipoftheday_head")->text(), "Tip of the Day:");
    EXPECT_EQ(label("label_tipoftheday_head")->pos(), QPoint(119, 57));
    // Texts are compared exactly as the window shows them.
    EXPECT_EQ(label("label_tipoftheday")->text(), "comming soon ;)");
    EXPECT_EQ(label("label_tipoftheday")->pos(), QPoint(119, 72));

    auto* memo = main_form->findChild<QPlainTextEdit*>("debug_memo");
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->geometry(), QRect(374, 0, 404, 273));
    // The memo starts at x 374, beyond the 372-wide window, so none of it lies inside the window's
    // rectangle.
    EXPECT_FALSE(main_form->rect().intersects(memo->geometry()));
}

TEST_F(LauncherTest, PopupMenuHasItsSevenItemsInOrder) {
    start();
    const QList<QAction*> items = main_form->systray_popup().actions();
    ASSERT_EQ(items.size(), 7);
    const char* names[] = {"Exit", "about", "options", "cfgedit", "update", "N1", "launch"};
    // Item 5 is the separator, with an empty caption.
    const char* captions[] = {"Exit", "About", "Option", "CFG Edit", "Update", "", "Launch KVT:U"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(items[i]->objectName(), names[i]);
        EXPECT_EQ(items[i]->text(), captions[i]);
        EXPECT_EQ(items[i]->isSeparator(), i == 5);
    }
    EXPECT_FALSE(items[0]->icon().isNull());
    EXPECT_FALSE(items[6]->icon().isNull());
    // Only Exit and Launch are checked for an icon; About is checked to have none.
    EXPECT_TRUE(items[1]->icon().isNull());
}

TEST_F(LauncherTest, FourWindowsCreatedTheDebugWindowNeverShown) {
    start();
    ASSERT_NE(form_info, nullptr);
    ASSERT_NE(form_setup, nullptr);
    ASSERT_NE(debug, nullptr);
    EXPECT_FALSE(form_info->isVisible());
    EXPECT_FALSE(form_setup->isVisible());
    EXPECT_FALSE(debug->isVisible());
    EXPECT_EQ(debug->windowTitle(), "Debug Window");
    // The debug memo's initial text is its own name.
    EXPECT_EQ(debug->findChild<QPlainTextEdit*>("debug_memo")->toPlainText(), "debug_memo");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LauncherTest, IconIsAddedWithTheTipOfTheConnectionStateAndRemovedByFormDestroy) {
    const std::string routes =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
        "eth0\t0000007F\t00000000\t0001\t0\t0\t0\t000000FF\t0\t0\t0\n";
    const std::string default_route =
        "eth0\t00000000\t0100007F\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
    const InterfaceAddress eth0{"eth0", AF_INET, IFF_UP | IFF_RUNNING};
    // eth0 is up and running and the route text includes a default route, so the tip reads the
    // online mode.
    assume_network_state(NetworkState{routes + default_route, {eth0}});
    start();
    EXPECT_TRUE(main_form->tray_icon().present());
    EXPECT_EQ(main_form->tray_icon().tip(), "Ich bin im Online mode");
    // FormDestroy removes the icon; the windows are then destroyed and created again under a route
    // text without the default route.
    main_form->FormDestroy();
    EXPECT_FALSE(main_form->tray_icon().present());

    destroy_windows();
    assume_network_state(NetworkState{routes, {eth0}});
    start();
    EXPECT_EQ(main_form->tray_icon().tip(), "Ich bin im Offline mode");
}

TEST_F(LauncherTest, DragMovesTheWindowByThePointersMovement) {
    start();
    const QPoint origin = main_form->pos();
    ui::PictureControl& background = picture("img_background");
    mouse(background, QEvent::MouseButtonPress, Qt::LeftButton, {10, 10});
    mouse(background, QEvent::MouseMove, Qt::LeftButton, {30, 25});
    // Press at (10, 10), move to (30, 25): the window moves by (20, 15).
    EXPECT_EQ(main_form->pos(), origin + QPoint(20, 15));
    // The window followed the pointer, so the pointer is back over the grabbed point.
    mouse(background, QEvent::MouseMove, Qt::LeftButton, {10, 10});
    // From (10, 10) to (5, 13) adds (-5, 3), giving (15, 18) in all.
    mouse(background, QEvent::MouseMove, Qt::LeftButton, {5, 13});
    EXPECT_EQ(main_form->pos(), origin + QPoint(15, 18));
    mouse(background, QEvent::MouseButtonRelease, Qt::LeftButton, {10, 10});
    // Release ends the drag without moving further, and a later move with no button held moves
    // nothing.
    EXPECT_EQ(main_form->pos(), origin + QPoint(15, 18));
    EXPECT_FALSE(drag_active);
    mouse(background, QEvent::MouseMove, Qt::NoButton, {40, 40});
    EXPECT_EQ(main_form->pos(), origin + QPoint(15, 18));
}

TEST_F(LauncherTest, RightButtonAndMoveWithoutPressMoveNothing) {
    // With a notification area the right button opens no menu on the background.
    ui::TrayIcon::assume_notification_area(true);
    start();
    const QPoint origin = main_form->pos();
    ui::PictureControl& background = picture("img_background");
    mouse(background, QEvent::MouseMove, Qt::NoButton, {50, 50});
    // A move without a press, then a right-button press and move, start no drag.
    mouse(background, QEvent::MouseButtonPress, Qt::RightButton, {10, 10});
    mouse(background, QEvent::MouseMove, Qt::RightButton, {30, 25});
    mouse(background, QEvent::MouseButtonRelease, Qt::RightButton, {40, 40});
    EXPECT_EQ(main_form->pos(), origin);
    EXPECT_FALSE(drag_active);
    // With a notification area, a right click on the background opens no menu.
    EXPECT_FALSE(main_form->systray_popup().isVisible());
}

TEST_F(LauncherTest, PressesOnButtonsDoNotDrag) {
    start();
    const QPoint origin = main_form->pos();
    // The setup picture takes the press itself, so the background's drag never starts.
    mouse(picture("img_setup"), QEvent::MouseButtonPress, Qt::LeftButton, {2, 2});
    EXPECT_FALSE(drag_active);
    mouse(picture("img_setup"), QEvent::MouseMove, Qt::LeftButton, {12, 14});
    mouse(picture("img_setup"), QEvent::MouseButtonRelease, Qt::LeftButton, {12, 14});
    EXPECT_EQ(main_form->pos(), origin);
}

TEST_F(LauncherTest, SecondPressOfADoubleClickStartsADrag) {
    start();
    const QPoint origin = main_form->pos();
    ui::PictureControl& background = picture("img_background");
    mouse(background, QEvent::MouseButtonPress, Qt::LeftButton, {10, 10});
    mouse(background, QEvent::MouseButtonRelease, Qt::LeftButton, {10, 10});
    // The second press of a double click starts a drag as a plain press does; moving to (15, 18)
    // then shifts the window by (5, 8).
    mouse(background, QEvent::MouseButtonDblClick, Qt::LeftButton, {10, 10});
    EXPECT_TRUE(drag_active);
    mouse(background, QEvent::MouseMove, Qt::LeftButton, {15, 18});
    EXPECT_EQ(main_form->pos(), origin + QPoint(5, 8));
    mouse(background, QEvent::MouseButtonRelease, Qt::LeftButton, {10, 10});
    EXPECT_FALSE(drag_active);
}

TEST_F(LauncherTest, MinimisePictureHidesAndALeftClickOnTheIconShowsAgain) {
    ui::TrayIcon::assume_notification_area(true);
    start();
    click(picture("img_minimize"));
    EXPECT_TRUE(main_form->isHidden());
    // Hiding by the picture does not set stay-on-top.
    EXPECT_FALSE(main_form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    main_form->tray_icon().deliver(ui::TrayIcon::left_button_down);
    EXPECT_TRUE(main_form->isVisible());
    EXPECT_FALSE(main_form->isMinimized());

    click(picture("img_minimize"));
    main_form->tray_icon().deliver(ui::TrayIcon::left_button_double_click);
    EXPECT_TRUE(main_form->isVisible());
    // Other mouse messages do nothing.
    click(picture("img_minimize"));
    main_form->tray_icon().deliver(0x202);
    main_form->tray_icon().deliver(0x206);
    // Other raw message numbers delivered to the icon leave the window hidden.
    EXPECT_TRUE(main_form->isHidden());
}

TEST_F(LauncherTest, WithoutANotificationAreaTheMinimisePictureMinimisesInstead) {
    start();
    click(picture("img_minimize"));
    // Lets the minimise request reach the window before its state is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(main_form->isVisible());
    EXPECT_TRUE(main_form->isMinimized());
    // The program's own minimise is not the minimise command.
    EXPECT_FALSE(main_form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(LauncherTest, MinimiseCommandHidesSetsStayOnTopAndAddsTheIconAgain) {
    ui::TrayIcon::assume_notification_area(true);
    start();
    // The icon is removed first, so its presence afterwards shows the minimise command added it
    // again.
    main_form->tray_icon().remove();
    kvtu::test::minimise_by_window_manager(*main_form);
    // The window manager's minimise arrives later, so the test waits for the hide.
    QTRY_VERIFY(main_form->isHidden());
    EXPECT_TRUE(main_form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(main_form->tray_icon().present());

    // The re-created window still answers the icon and stays on top from then on.
    main_form->tray_icon().deliver(ui::TrayIcon::left_button_down);
    EXPECT_TRUE(main_form->isVisible());
    EXPECT_FALSE(main_form->isMinimized());
    click(picture("img_minimize"));
    main_form->tray_icon().deliver(ui::TrayIcon::left_button_down);
    // After a hide by the picture and a restore, stay-on-top set by the command is still there.
    EXPECT_TRUE(main_form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(LauncherTest, MinimiseCommandWithoutANotificationAreaLeavesTheWindowMinimised) {
    start();
    kvtu::test::minimise_by_window_manager(*main_form);
    // Waits for the command's flag change, then lets the minimised state arrive.
    QTRY_VERIFY(main_form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCoreApplication::processEvents();
    EXPECT_TRUE(main_form->isVisible());
    EXPECT_TRUE(main_form->isMinimized());
}

TEST_F(LauncherTest, RightButtonOnTheIconPopsTheMenuAtTheCursor) {
    start();
    QCursor::setPos(120, 90);
    main_form->tray_icon().deliver(ui::TrayIcon::right_button_down);
    EXPECT_TRUE(main_form->systray_popup().isVisible());
    // The menu's top-left is at the cursor position set just before.
    EXPECT_EQ(main_form->systray_popup().pos(), QPoint(120, 90));
}

// The desktop's stand-in for the icon's menu: where no notification area can take the icon,
// a right click on the background picture opens the same menu, whose items work as there.
TEST_F(LauncherTest, WithoutANotificationAreaTheBackgroundOpensTheIconsMenu) {
    start();
    QMenu& menu = main_form->systray_popup();
    kvtu::test::click(*main_form, bare_background(), Qt::RightButton);
    ASSERT_TRUE(menu.isVisible());
    // The menu opens at the clicked point in screen coordinates.
    EXPECT_EQ(menu.pos(), main_form->mapToGlobal(bare_background()));
    kvtu::test::choose(menu, item("about"));
    EXPECT_FALSE(menu.isVisible());
    EXPECT_TRUE(form_info->isVisible());

    // A right click on a control over the background is that control's.
    kvtu::test::click(picture("img_setup"), {2, 2}, Qt::RightButton);
    // The right click lands on the setup picture, not the background, so no menu opens.
    EXPECT_FALSE(menu.isVisible());

    // Where the icon can be clicked, its menu is there, and the background opens none.
    ui::TrayIcon::assume_notification_area(true);
    kvtu::test::click(*main_form, bare_background(), Qt::RightButton);
    EXPECT_FALSE(menu.isVisible());
}

TEST_F(LauncherTest, StartMinimizedExactlyYesMinimisesTheApplication) {
    store(settings::start_minimized, "yes");
    create_windows();
    // Read while the windows are created: the application is marked minimised and the icon is
    // already added.
    EXPECT_TRUE(ui::Application::instance().minimized());
    EXPECT_TRUE(main_form->tray_icon().present());
    // The loop's start shows the window minimised, already placed where a restore shows it.
    QTimer::singleShot(100, [] { ui::Application::instance().terminate(); });
    ui::Application::instance().run(*main_form);
    EXPECT_TRUE(main_form->isVisible());
    EXPECT_TRUE(main_form->isMinimized());
    EXPECT_EQ(main_form->frameGeometry().center(),
              main_form->screen()->availableGeometry().center());
}

TEST_F(LauncherTest, StartMinimizedOtherTextsStartNormally) {
    // "Yes" is not the exact text "yes", so the application starts normally.
    store(settings::start_minimized, "Yes");
    create_windows();
    EXPECT_FALSE(ui::Application::instance().minimized());
    EXPECT_TRUE(main_form->tray_icon().present());
}

TEST_F(LauncherTest, ErrorInFormCreateLeavesNoIconAndTheWindowIsNotHiddenAway) {
    kvtu::test::put_hive(
        "Windows Registry Editor Version 5.00\n\n"
        "[HKEY_CURRENT_USER\\Software\\Zelvane\\KVTU Vavaver]\n"
        "\"start_minimized\"=dword:00000001\n\n");
    ui::TrayIcon::assume_notification_area(true);
    start();
    ASSERT_GE(boxes.size(), 1u);  // the setup dialog, created later, reads the value too
    // A DWORD start_minimized makes FormCreate report the type error in a box instead of throwing.
    EXPECT_EQ(boxes[0].text, "Invalid data type for 'start_minimized'");
    EXPECT_FALSE(main_form->tray_icon().present());
    click(picture("img_minimize"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(main_form->isVisible());
    // Without the icon, the minimise picture minimises rather than hides, so the window can still
    // be reached.
    EXPECT_TRUE(main_form->isMinimized());
}

TEST_F(LauncherTest, UnreadableStoreStillAddsTheIcon) {
    kvtu::test::put_hive("this is no hive\n[[[\n");
    start();
    ASSERT_EQ(boxes.size(), 1u);
    // The only box is the missing style file error, not a store error, and the icon is still
    // added.
    EXPECT_EQ(boxes[0].text, missing_style_file_error);
    EXPECT_TRUE(main_form->tray_icon().present());
}

TEST_F(LauncherTest, StartsTheThreeProgramsFromTheInstallFolderWithoutArguments) {
    store(settings::installdir, install_dir().string());
    const struct {
        const char* program;
        std::function<void()> trigger;
    } starts[] = {
        {"kvtu_dadererizarud", [this] { click(picture("img_serverdetails")); }},
        {"kvtu_cfg_editor", [] { choose("cfgedit"); }},
        {"kvtu_vavaver_update", [] { choose("update"); }},
    };
    start();
    for (const auto& expected : starts) {
        SCOPED_TRACE(expected.program);
        const auto program = place_standin(install_dir() / expected.program);
        const auto record = sandbox() / (std::string(expected.program) + ".record");
        record_standin_to(record);
        expected.trigger();
        const auto seen = await_standin_record(record);
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->arguments, std::vector<std::string>{program.string()});
        // Started in the test's current folder, not the install folder, with the program path as
        // the only argument.
        EXPECT_EQ(seen->working_folder, std::filesystem::current_path().string());
    }
    EXPECT_TRUE(main_form->isVisible());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LauncherTest, EmptyInstallFolderAsksTheDesktopToOpenThePathAtTheRoot) {
    const auto opener = place_standin(sandbox() / "bin" / "xdg-open");
    const auto record = sandbox() / "opener.record";
    record_standin_to(record);
    setenv("PATH", ((sandbox() / "bin").string() + ":" + getenv("PATH")).c_str(), 1);
    start();
    // Read at the click, not at the start, which needed it for the skin.
    store(settings::installdir, "");
    click(picture("img_serverdetails"));
    const auto seen = await_standin_record(record);
    ASSERT_TRUE(seen);
    // With an empty install folder, the program's path starts at the root and is handed to the
    // opener.
    EXPECT_EQ(seen->arguments, (std::vector<std::string>{opener.string(), "/kvtu_dadererizarud"}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LauncherTest, BetaNoteIsAPlainMessageWithTheExactText) {
    start();
    click(picture("label_help_196b"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, ui::MessageKind::plain);
    // The box title is the application title.
    EXPECT_EQ(boxes[0].title, "KVT:U Vavaver v1.0.6");
    EXPECT_EQ(boxes[0].text,
              "Note: You MUST have installed the 1.96 BETA Patch to run it! \"KORVANTHBETA.EXE\"");
}

TEST_F(LauncherTest, SetupPictureAndOptionItemShowTheSetupDialog) {
    start();
    click(picture("img_setup"));
    EXPECT_TRUE(form_setup->isVisible());
    // Closing only hides the dialog, so the options item can show it again.
    kvtu::test::close_window(*form_setup);
    EXPECT_FALSE(form_setup->isVisible());
    choose("options");
    EXPECT_TRUE(form_setup->isVisible());
    EXPECT_EQ(form_setup->windowTitle(), "KVT:U Vavaver Setup");
}

TEST_F(LauncherTest, AboutTwiceShowsOneAboutWindow) {
    start();
    choose("about");
    choose("about");
    int visible_about_windows = 0;
    // Counting visible top-level about windows shows the second About reused the first one.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && qobject_cast<Tform_info*>(window) != nullptr) {
            ++visible_about_windows;
        }
    }
    EXPECT_EQ(visible_about_windows, 1);
    EXPECT_TRUE(form_info->isVisible());
    // Closing it only hides it, and the program goes on.
    kvtu::test::close_window(*form_info);
    EXPECT_FALSE(form_info->isVisible());
    EXPECT_FALSE(ui::Application::instance().terminated());
}

TEST_F(LauncherTest, ClosePictureEndsTheLoopWithOtherWindowsOpen) {
    create_windows();
    bool clicked = false;
    bool ended_by_click = false;
    // A zero timeout runs once the loop has started, with the about and setup windows opened
    // before the close click.
    QTimer::singleShot(0, [&] {
        choose("about");
        choose("options");
        click(picture("img_close"));
        clicked = true;
        // Read before the forced terminate below, so only the click can make it true.
        ended_by_click = ui::Application::instance().terminated();
        // A click that failed to end the program must fail the test, not keep the loop going.
        ui::Application::instance().terminate();
    });
    ui::Application::instance().run(*main_form);
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(ended_by_click);
    EXPECT_TRUE(form_info->isVisible());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LauncherTest, ExitItemEndsTheProgram) {
    ui::TrayIcon::assume_notification_area(true);
    create_windows();
    bool chosen = false;
    bool ended_by_item = false;
    QTimer::singleShot(0, [&] {
        // The window is hidden first, so Exit is chosen from the icon's menu while no window
        // shows.
        click(picture("img_minimize"));
        choose("Exit");
        chosen = true;
        ended_by_item = ui::Application::instance().terminated();
        ui::Application::instance().terminate();  // ends the loop whatever the item did
    });
    ui::Application::instance().run(*main_form);
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(ended_by_item);
}

}  // namespace
}  // namespace kvtu::launcher::test
