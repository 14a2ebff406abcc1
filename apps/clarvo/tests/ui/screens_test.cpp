// The real window, driven offscreen: started through the program's entry point (or the same
// bootstrap with a strip runner the test controls), clicked and read back through object names.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include <QtQuickTest/quicktest.h>
#include <gtest/gtest.h>
#include <QAccessible>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include "app/shell_strings.hpp"
#include "app/toolkit_strings.hpp"
#include "clarvo_app.hpp"
#include "di/clv_provider.hpp"
#include "results_view.hpp"
#include "state/frame_providers.hpp"
#include "state/scope.hpp"
#include "tolvar_root.hpp"
#include "ui_test_support.hpp"

namespace clarvo {
namespace {

namespace fs = std::filesystem;
using tolvar::TolvarLocale;

// The length is passed along because a string_view need not end in a zero byte.
QString q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

const AppStrings& strings(TolvarLocale locale) {
  return appStringsFor(locale);
}

// Owns one running window and a temporary data folder. A test saves its settings first and then
// calls start() or startWithStandIn(), as saved values are read when the program starts; from
// there it clicks items by object name and reads the controller behind them. Much of what the
// window does arrives through the event loop, hence the many timed waits.
class Screens : public ::testing::Test {
 protected:
  // The program learns its data folder from this variable, so it has to be set before a start.
  // With a new folder for each test, none sees settings saved by another.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    root_ = fs::path(dir_.path().toStdString());
    qputenv("TOLVAR_DATA_DIR", (root_ / "data").string().c_str());
  }

  void TearDown() override {
    // A run still waiting on the stand-in ends (failed) while the window is still there to take it.
    if (runner_ && app_ && app_->scope()) {
      runner_.reset();
      (void)QTest::qWaitFor([&] { return !controller().busy(); }, 5000);
    }
    app_.reset();
    // Still set here only if the block above was skipped, for example because the start failed;
    // resetting an empty pointer does nothing.
    runner_.reset();
    qunsetenv("TOLVAR_DATA_DIR");
  }

  // Follows the program's layout below the data folder: its id, then the file. saveSettings() and
  // savedSetting() both rely on it.
  fs::path settingsFile() const { return root_ / "data" / "clarvo" / "settings.json"; }

  /// Settings as a earlier run left them.
  void saveSettings(const QJsonObject& values) {
    uitest::writeText(settingsFile(), QJsonDocument(values).toJson().toStdString());
  }

  // Reads the file anew on each call, so it can be polled while the program is saving. Broken
  // JSON, a missing key and a value that is not a JSON string all give an empty text, which is why
  // callers wait for the expected value.
  QString savedSetting(const QString& key) const {
    return QJsonDocument::fromJson(QByteArray::fromStdString(uitest::readText(settingsFile())))
        .object()
        .value(key)
        .toString();
  }

  /// The program as its entry point starts it.
  void start() {
    app_ = clarvoMain();
    waitForWindow();
  }

  /// The same window, with a strip runner that finishes when the test says so.
  void startWithStandIn() {
    runner_ = std::make_unique<uitest::StandInRunner>();
    registerClarvoProviders();
    app_ = tolvar::TolvarBootstrap::run(
        clarvoSpec(), QUrl(QStringLiteral("qrc:/Clarvo/ClarvoHome.qml")),
        {tolvar::ProviderOverride::with(clvProvider, [runner = runner_->runner()](tolvar::TolvarScope& s) {
          return std::make_shared<ClvController>(s.share(tolvar::settingsServiceProvider), runner);
        })});
    waitForWindow();
  }

  // A failed start still yields an object with a window, so failed() is checked before the window
  // is used, and its text is printed. Clicks and positions can be relied on only once the window
  // is exposed.
  void waitForWindow() {
    ASSERT_TRUE(app_);
    ASSERT_FALSE(app_->failed()) << app_->failure();
    window_ = app_->window();
    ASSERT_TRUE(window_);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  }

  // Looked up on each call and not kept, because a test may replace app_ by a second start.
  ClvController& controller() { return app_->scope()->read(clvProvider); }
  tolvar::TolvarRoot& root() { return *tolvar::TolvarRoot::create(&app_->engine(), nullptr); }

  /// Any object of the window by its objectName: QObject children, visual children (list delegates
  /// have no QObject parent) and popups, breadth first.
  QObject* find(const QString& name) {
    // Starts from the window and from its content item, so that both the object tree and the
    // visual tree are entered.
    QList<QObject*> queue{window_, window_->contentItem()};
    // One item can be reached both as a QObject child and as a visual child. Remembering it stops
    // the walk from handling it twice or going round in circles.
    QSet<QObject*> seen;
    while (!queue.isEmpty()) {
      QObject* o = queue.takeFirst();
      if (!o || seen.contains(o)) continue;
      seen.insert(o);
      // The window itself does not count as a match. Where a name occurs more than once, the
      // breadth-first order returns the one nearest to the roots.
      if (o->objectName() == name && o != window_) return o;
      queue.append(o->children());
      if (auto* item = qobject_cast<QQuickItem*>(o))
        for (auto* child : item->childItems()) queue.append(child);
    }
    return nullptr;
  }

  // For names that must exist: a missing one is recorded as a failure and null is returned.
  // text(), color(), shown() and enabled() accept that null; code that uses the item directly
  // checks it first.
  QQuickItem* item(const QString& name) {
    auto* found = qobject_cast<QQuickItem*>(find(name));
    EXPECT_TRUE(found) << "no item " << name.toStdString();
    return found;
  }

  /// A named item inside another (for the rows' parts and the detail card's lines).
  QQuickItem* inside(QQuickItem* parent, const QString& name) {
    // A null parent comes from a lookup such as item() or row() that has already recorded its
    // failure, so no second one is added.
    if (!parent) return nullptr;
    // Follows visual children only. The parent never matches, even if it has the name itself.
    QList<QQuickItem*> queue{parent};
    while (!queue.isEmpty()) {
      QQuickItem* i = queue.takeFirst();
      if (i != parent && i->objectName() == name) return i;
      queue.append(i->childItems());
    }
    ADD_FAILURE() << "no " << name.toStdString() << " inside " << parent->objectName().toStdString();
    return nullptr;
  }

  /// A named item inside another when there is one, without failing.
  QQuickItem* maybeInside(QQuickItem* parent, const QString& name) {
    // Lines of the card come and go with the photo, so not finding one is an ordinary answer. A
    // null parent is caught by the loop's condition before the queue is used.
    QList<QQuickItem*> queue{parent};
    while (parent && !queue.isEmpty()) {
      QQuickItem* i = queue.takeFirst();
      if (i != parent && i->objectName() == name) return i;
      queue.append(i->childItems());
    }
    return nullptr;
  }
  // A line that does not exist and a line that is hidden both count as not shown, so a test need
  // not know which of the two the card does.
  bool lineShown(QQuickItem* card, const QString& name) {
    QQuickItem* line = maybeInside(card, name);
    return line && line->isVisible();
  }

  /// A row delegate of the photo list; the list makes it when it comes into view.
  QQuickItem* row(int index) {
    QQuickItem* list = item("photoList");
    if (!list) return nullptr;
    const QString name = QStringLiteral("row_%1").arg(index);
    // A list places its delegates during polish, so a row just added or scrolled to may not exist
    // before that.
    EXPECT_TRUE(QQuickTest::qWaitForPolish(window_, 3000));
    QQuickItem* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
          // Looks only at direct children of the list's content item and skips invisible ones,
          // since a list may keep delegates that it is not showing.
          for (auto* child : list->property("contentItem").value<QQuickItem*>()->childItems())
            if (child->objectName() == name && child->isVisible()) found = child;
          return found != nullptr;
        },
        3000);
    EXPECT_TRUE(found) << "no row " << index;
    return found;
  }

  // Evaluates the expression in the object's own QML context, as if written inside it. That
  // reaches what property() does not, such as the attached "ToolTip.text" or the grouped
  // "icon.source".
  QVariant eval(QObject* object, const QString& expression) {
    QQmlExpression e(qmlContext(object), object, expression);
    const QVariant value = e.evaluate();
    EXPECT_FALSE(e.hasError()) << e.error().toString().toStdString();
    return value;
  }

  // A null item gives "<missing>", not an empty text, so that it cannot pass where an empty text
  // is expected.
  QString text(QQuickItem* i) { return i ? i->property("text").toString() : QStringLiteral("<missing>"); }
  // A null item gives an invalid colour, which equals no valid one.
  QColor color(QQuickItem* i) { return i ? i->property("color").value<QColor>() : QColor(); }
  // isVisible() gives the effective state: an item inside a hidden parent counts as hidden.
  // isEnabled() below works the same way for disabled parents.
  bool shown(const QString& name) {
    QQuickItem* i = item(name);
    return i && i->isVisible();
  }
  bool enabled(const QString& name) {
    QQuickItem* i = item(name);
    return i && i->isEnabled();
  }

  // Sends a press and a release to the window, so what lies on top at that point receives them.
  // The item must be visible but need not be enabled, which lets a test press a disabled button.
  void click(QQuickItem* target) {
    ASSERT_TRUE(target);
    ASSERT_TRUE(target->isVisible()) << target->objectName().toStdString();
    // Layouts and lists place their children when polished: click where the item will be drawn.
    ASSERT_TRUE(QQuickTest::qWaitForPolish(window_, 3000));
    // mapToScene() gives positions in the window, which is what mouseClick() takes for a window.
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(window_, Qt::LeftButton, {}, centre.toPoint());
  }
  void click(const QString& name) { click(item(name)); }

  /// Opens the language menu and picks one language.
  /// The language menu makes its entries when first opened: open it once and close it again.
  void buildLanguageMenu() {
    // Entries stay once they are made, so finding one of them is enough to return at once.
    if (find("language_en")) return;
    click("languageButton");
    QObject* menu = find("languageMenu");
    ASSERT_TRUE(menu);
    // Opening and closing are animated. "opened" turns true when the opening is complete, and
    // "visible" turns false when the closing is.
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 3000));
    QMetaObject::invokeMethod(menu, "close");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 3000));
  }

  // Returns only when the menu is gone, as a menu still closing could take the test's next click.
  // The code leads to the entry: "de" to "language_de".
  void chooseLanguage(const QString& code) {
    click("languageButton");
    QObject* menu = find("languageMenu");
    ASSERT_TRUE(menu);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 3000));
    click(item("language_" + code));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 3000));
  }

  std::string photo(const std::string& name, const std::string& from) {
    const fs::path target = root_ / "photos" / name;
    fs::create_directories(target.parent_path());
    fs::copy_file(uitest::fixture(from), target, fs::copy_options::overwrite_existing);
    return target.string();
  }

  /// Sends a drag that enters the window and drops `urls` in its middle; whether the enter was accepted.
  bool drop(const QList<QUrl>& urls) {
    // The events are made by hand and sent straight to the window, so no other program has to act
    // as the source of the drag. The drop is sent even if the enter was refused, so a test can
    // show that it adds nothing.
    QMimeData mime;
    mime.setUrls(urls);
    const QPointF at(window_->width() / 2.0, window_->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window_, &enter);
    const bool accepted = enter.isAccepted();
    QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window_, &dropped);
    // Sent whatever became of the drop, so that no drag is left in progress for the next call.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(window_, &leave);
    return accepted;
  }

  // Declared first and so destroyed last: the folder outlives the program that uses it.
  QTemporaryDir dir_;
  fs::path root_;
  std::unique_ptr<uitest::StandInRunner> runner_;
  std::unique_ptr<tolvar::TolvarRunningApp> app_;
  // Borrowed from app_ and valid only until that is reset; each start sets it again.
  QQuickWindow* window_ = nullptr;
};

// Without a settings file the program chooses a language itself. The test requires that one is
// saved but does not say which.
TEST_F(Screens, FirstStartWithNothingSavedShowsTheEmptyScreenAndSavesALanguage) {
  start();
  EXPECT_EQ(window_->title(), "Clarvo");
  EXPECT_EQ(window_->width(), 1100);
  EXPECT_EQ(window_->height(), 760);
  EXPECT_EQ(window_->minimumSize(), QSize(680, 480));
  EXPECT_TRUE(item("screenshot-root"));
  EXPECT_TRUE(shown("placeholder"));
  EXPECT_EQ(text(item("appTitle")), "Clarvo");
  EXPECT_EQ(text(item("appVersion")), "v0.1.0");
  // The setting may reach the disk after the window has come up, so it is polled.
  QTRY_VERIFY_WITH_TIMEOUT(!savedSetting("locale").isEmpty(), 5000);
}

TEST_F(Screens, EnabledStatesFollowTheListAndTheRun) {
  // Language and theme are fixed before the start, so that the expected texts and colours do not
  // depend on the machine.
  saveSettings({{"locale", "en"}, {"themeMode", "light"}});
  startWithStandIn();
  const AppStrings& en = strings(TolvarLocale::en);

  // Empty and idle.
  EXPECT_TRUE(enabled("addButton"));
  EXPECT_FALSE(enabled("clearButton"));
  EXPECT_FALSE(enabled("applyButton"));
  EXPECT_TRUE(enabled("modeCopy"));
  EXPECT_TRUE(enabled("modeInPlace"));
  EXPECT_TRUE(shown("emptyNote"));
  EXPECT_EQ(text(item("emptyNote")), q(en.emptyFiles()));
  EXPECT_TRUE(shown("placeholder"));
  EXPECT_FALSE(shown("photoList"));
  EXPECT_EQ(text(inside(item("placeholder"), "emptyTitle")), q(en.idleTitle()));
  EXPECT_EQ(text(inside(item("placeholder"), "emptySubtitle")), q(en.idleSubtitle()));
  EXPECT_TRUE(item("modeCopy")->property("checked").toBool());

  // One photo, idle: the singular label.
  controller().addFiles(std::vector<std::string>{photo("a.jpg", "camera.jpg")});
  EXPECT_TRUE(enabled("addButton"));
  EXPECT_TRUE(enabled("clearButton"));
  EXPECT_TRUE(enabled("applyButton"));
  EXPECT_TRUE(enabled("modeCopy"));
  EXPECT_FALSE(shown("emptyNote"));
  EXPECT_FALSE(shown("placeholder"));
  EXPECT_FALSE(shown("progress"));
  EXPECT_EQ(text(item("applyButton")), q(en.applyButton(1)));
  EXPECT_EQ(text(item("photosLine")), q(en.photosLine(1)));
  EXPECT_EQ(text(item("selectHint")), q(en.selectHint()));

  // Busy: only the mode can change, and a change is saved at once for the next run.
  click("applyButton");
  ASSERT_EQ(runner_->runs(), 1);
  EXPECT_FALSE(enabled("addButton"));
  EXPECT_FALSE(enabled("clearButton"));
  EXPECT_FALSE(enabled("applyButton"));
  EXPECT_TRUE(enabled("modeCopy"));
  EXPECT_TRUE(enabled("modeInPlace"));
  EXPECT_TRUE(shown("progress"));
  click("modeInPlace");
  EXPECT_EQ(controller().state().mode(), StripMode::inPlace);
  EXPECT_TRUE(item("modeInPlace")->property("checked").toBool());
  EXPECT_FALSE(item("modeCopy")->property("checked").toBool());
  // The run is still open at this point, so the new mode is saved without waiting for its end.
  QTRY_COMPARE_WITH_TIMEOUT(savedSetting("clv.mode"), QString("inPlace"), 5000);
  // Selecting still works during a run.
  click(row(0));
  EXPECT_TRUE(controller().state().selected().has_value());
  EXPECT_TRUE(shown("detailCard"));
  // A second press on the disabled button starts nothing.
  click("applyButton");
  EXPECT_EQ(runner_->runs(), 1);

  runner_->finish({{controller().state().files()[0], true, 300, StripReason::none}});
  QTRY_COMPARE_WITH_TIMEOUT(text(item("snackText")), q(en.doneNote(1)), 5000);
  QTRY_VERIFY_WITH_TIMEOUT(shown("snackBar"), 3000);  // it fades in
  EXPECT_TRUE(enabled("addButton"));
  EXPECT_TRUE(enabled("clearButton"));
  EXPECT_TRUE(enabled("applyButton"));
  EXPECT_FALSE(shown("progress"));
  // The run wrote copies: the mode chosen during it is for the next one.
  EXPECT_EQ(text(inside(row(0), "rowStatus")), q(en.statusCopy()));

  // Clearing asks nothing and keeps the mode.
  click("clearButton");
  EXPECT_TRUE(controller().state().files().empty());
  EXPECT_TRUE(shown("placeholder"));
  EXPECT_TRUE(shown("emptyNote"));
  EXPECT_TRUE(item("modeInPlace")->property("checked").toBool());
  // The list is saved as JSON text inside a string, so an empty list reads "[]" and not "".
  QTRY_COMPARE_WITH_TIMEOUT(savedSetting("clv.files"), QString("[]"), 5000);
}

TEST_F(Screens, RowsShowNameBadgesStatusAndThemeColours) {
  saveSettings({{"locale", "en"}, {"themeMode", "light"}});
  startWithStandIn();
  const AppStrings& en = strings(TolvarLocale::en);
  auto& colors = *root().colors();
  ASSERT_EQ(colors.error(), root().lightPalette()->error());

  const std::vector<std::string> paths = {photo("camera.jpg", "camera.jpg"), photo("plain.png", "plain.png"),
                                          photo("notes.jpg", "text.jpg"), photo("xmp.jpg", "xmp.jpg"),
                                          photo("clip.mp4", "movie-phone.mp4")};
  controller().addFiles(paths);
  // A video is counted as one once its analysis says so, and drawn with its own icon.
  QTRY_COMPARE_WITH_TIMEOUT(text(item("photosLine")), q(en.filesLine(4, 1)), 5000);
  EXPECT_TRUE(eval(inside(row(4), "rowIcon"), "source").toUrl().toString().endsWith("movie.svg"));
  struct Expected {
    QString name, badges;
    QColor badgeColor;
    const char* icon;
  } expected[] = {
      {"camera.jpg", QString::fromUtf8("EXIF \u00B7 GPS"), colors.error(), "image.svg"},
      {"plain.png", q(en.badgeClean()), colors.outline(), "image.svg"},
      {"notes.jpg", q(en.unsupportedNote()), colors.outline(), "help.svg"},
      {"xmp.jpg", "XMP", colors.error(), "image.svg"},
  };
  for (int i = 0; i < 4; ++i) {
    QQuickItem* r = row(i);
    ASSERT_TRUE(r);
    EXPECT_EQ(text(inside(r, "rowTitle")), expected[i].name) << i;
    EXPECT_EQ(text(inside(r, "rowBadges")), expected[i].badges) << i;
    EXPECT_EQ(color(inside(r, "rowBadges")), expected[i].badgeColor) << i;
    EXPECT_TRUE(eval(inside(r, "rowIcon"), "source").toUrl().toString().endsWith(expected[i].icon)) << i;
    EXPECT_EQ(color(inside(r, "rowIcon")), colors.primary()) << i;
    EXPECT_FALSE(inside(r, "rowStatus")->isVisible()) << i;
    // The full path is the title's tooltip.
    EXPECT_EQ(eval(inside(r, "rowTitle"), "ToolTip.text").toString(), QString::fromStdString(paths[i])) << i;
  }
  // It shows once the pointer rests on the name, and goes with the pointer.
  QQuickItem* title = inside(row(0), "rowTitle");
  QTest::mouseMove(window_, title->mapToScene(QPointF(4, title->height() / 2)).toPoint());
  QTRY_VERIFY_WITH_TIMEOUT(find("tooltipText") && item("tooltipText")->isVisible(), 3000);
  EXPECT_EQ(text(item("tooltipText")), QString::fromStdString(paths[0]));
  QTest::mouseMove(window_, item("applyButton")->mapToScene(QPointF(4, 4)).toPoint());
  QTRY_VERIFY_WITH_TIMEOUT(!find("tooltipText") || !item("tooltipText")->isVisible(), 3000);

  click("applyButton");
  runner_->finish({{paths[0], true, 500, StripReason::none},
                   {paths[1], true, 0, StripReason::none},
                   {paths[2], false, 0, StripReason::notAReadablePhoto},
                   {paths[3], true, 120, StripReason::none}});
  // Some failed: the message names only the failures.
  QTRY_COMPARE_WITH_TIMEOUT(text(item("snackText")), q(en.failedNote(1)), 5000);
  struct Status {
    QString word;
    QColor color;
  } statuses[] = {
      {q(en.statusCopy()), colors.primary()},
      {QString(), colors.outline()},  // nothing removed, in the muted colour
      {q(en.statusFailed()), colors.error()},
      {q(en.statusCopy()), colors.primary()},
  };
  for (int i = 0; i < 4; ++i) {
    QQuickItem* s = inside(row(i), "rowStatus");
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isVisible()) << i;
    if (!statuses[i].word.isEmpty()) {
      EXPECT_EQ(text(s), statuses[i].word) << i;
    }
    EXPECT_EQ(color(s), statuses[i].color) << i;
  }
  // Nothing removed, so no copy written: the row says so.
  EXPECT_EQ(text(inside(row(1), "rowStatus")), q(en.statusNothing()));
  // The copies were written elsewhere: the listed sources still carry their metadata.
  EXPECT_EQ(color(inside(row(0), "rowBadges")), colors.error());
}

TEST_F(Screens, DetailCardFollowsSelectionByClickingRows) {
  saveSettings({{"locale", "en"}, {"themeMode", "light"}});
  start();
  const AppStrings& en = strings(TolvarLocale::en);
  const std::string camera = photo("camera.jpg", "camera.jpg");
  controller().addFiles(std::vector<std::string>{camera, photo("plain.png", "plain.png"),
                                                 photo("notes.jpg", "text.jpg"),
                                                 photo("clip.mp4", "movie-phone.mp4")});
  const PhotoMetadata cameraAnalysis = controller().state().metadata().at(camera);
  QQuickItem* card = item("detailCard");
  ASSERT_TRUE(card);
  auto value = [&](const QString& line) { return text(inside(inside(card, line), "value")); };
  EXPECT_FALSE(card->isVisible());

  click(row(0));
  EXPECT_EQ(controller().state().selected(), camera);
  EXPECT_TRUE(row(0)->property("highlighted").toBool());
  EXPECT_TRUE(card->isVisible());
  EXPECT_TRUE(shown("gpsWarning"));
  EXPECT_EQ(text(item("gpsWarning")), q(en.gpsWarning()));
  EXPECT_EQ(color(item("gpsWarning")), root().colors()->error());
  // What identifies it leads, in plain words: camera, moment, position.
  QTRY_VERIFY_WITH_TIMEOUT(lineShown(card, "summary_position"), 5000);
  EXPECT_EQ(value("summary_camera"), "FixtureCam FC-100");
  EXPECT_EQ(value("summary_taken"), "2024-05-17 09:30:00");
  EXPECT_EQ(value("summary_position"), QString::fromUtf8("48.858400\u00B0 N, 2.294500\u00B0 E"));
  EXPECT_TRUE(inside(card, "dimensionsRow")->isVisible());
  EXPECT_EQ(value("dimensionsRow"), q(dimensionsText(cameraAnalysis)));
  // It closes the card, and says so: the photo is not removed.
  EXPECT_EQ(inside(card, "detailClose")->property("tooltip").toString(),
            q(tolvar::toolkitStringsFor(TolvarLocale::en).close));

  // Another row moves the highlight and the card.
  click(row(1));
  EXPECT_FALSE(row(0)->property("highlighted").toBool());
  EXPECT_TRUE(row(1)->property("highlighted").toBool());
  EXPECT_TRUE(card->isVisible());
  EXPECT_FALSE(shown("gpsWarning"));
  QTRY_VERIFY_WITH_TIMEOUT(!shown("detailLoading"), 5000);
  EXPECT_FALSE(lineShown(card, "summary_camera"));
  EXPECT_FALSE(lineShown(card, "summary_taken"));
  EXPECT_TRUE(inside(card, "dimensionsRow")->isVisible());

  // The selected row again closes it.
  click(row(1));
  EXPECT_FALSE(controller().state().selected().has_value());
  EXPECT_FALSE(row(1)->property("highlighted").toBool());
  EXPECT_FALSE(card->isVisible());

  // An unsupported photo: only the top line with the close button.
  click(row(2));
  EXPECT_TRUE(card->isVisible());
  EXPECT_FALSE(shown("gpsWarning"));
  EXPECT_FALSE(lineShown(card, "summary_camera"));
  EXPECT_FALSE(lineShown(card, "summary_taken"));
  EXPECT_FALSE(inside(card, "dimensionsRow")->isVisible());
  click(inside(card, "detailClose"));
  EXPECT_FALSE(card->isVisible());
  EXPECT_FALSE(controller().state().selected().has_value());
  EXPECT_FALSE(row(2)->property("highlighted").toBool());

  // A video's position is said of a video.
  click(row(3));
  EXPECT_TRUE(shown("gpsWarning"));
  EXPECT_EQ(text(item("gpsWarning")), q(en.surfaceWords().videoGpsWarning));

  // Clearing the list closes the card too.
  click(row(0));
  EXPECT_TRUE(card->isVisible());
  click("clearButton");
  EXPECT_FALSE(controller().state().selected().has_value());
  EXPECT_TRUE(shown("placeholder"));
}

// Covers the menu itself, the German texts of the window and its dialogs, and a second start on
// the same folder. checkGerman() runs after the switch and after the restart, so both times the
// list must hold exactly one photo, with the light theme on.
TEST_F(Screens, LanguageMenuSwitchesEveryTextAtOnceAndSurvivesARestart) {
  saveSettings({{"locale", "en"}, {"themeMode", "light"}});
  start();
  const std::string plain = photo("plain.png", "plain.png");
  controller().addFiles(std::vector<std::string>{plain});
  click(row(0));
  // The footer's tooltip is the tracked feedback address of the language in force.
  EXPECT_EQ(eval(item("footerLink"), "ToolTip.text").toString(),
            q(clarvoSpec().website) + "/feedback/?utm_source=clarvo&utm_medium=footer&utm_campaign=v0.1.0");

  // The menu: sixteen languages under their own names, in order, the current one alone checked.
  click("languageButton");
  QObject* menu = find("languageMenu");
  ASSERT_TRUE(menu);
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 3000));
  // Entry i is compared with tolvarLocaleNames[i], so both lists must have the same order; the
  // size check below keeps the index within range.
  const QStringList codes = {"en", "ru", "id", "cs", "de", "es", "fr", "it",
                             "nl", "pl", "pt", "sv", "tr", "zh", "ja", "ko"};
  ASSERT_EQ(static_cast<std::size_t>(codes.size()), tolvar::tolvarLocaleNames.size());
  QList<QQuickItem*> entries;
  for (int i = 0; i < codes.size(); ++i) {
    QQuickItem* entry = item("language_" + codes[i]);
    ASSERT_TRUE(entry);
    entries.append(entry);
    EXPECT_EQ(text(entry), q(tolvar::tolvarLocaleNames[static_cast<std::size_t>(i)].name)) << i;
    EXPECT_EQ(entry->property("checked").toBool(), codes[i] == "en") << i;
    // Compares positions on screen, since the order in the object tree need not be the order in
    // which the entries are drawn.
    if (i > 0) {
      EXPECT_GT(entry->y(), entries[i - 1]->y()) << "menu order at " << i;
    }
  }
  // Escape leaves the menu without choosing, so English is still in force for the switch that
  // follows.
  QTest::keyClick(window_, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 3000));

  chooseLanguage("de");
  const AppStrings& de = strings(TolvarLocale::de);
  const auto& shellDe = tolvar::tolvarShellStringsFor(TolvarLocale::de);
  const auto& toolkitDe = tolvar::toolkitStringsFor(TolvarLocale::de);
  // Used twice, so the trace adds to each failure which of the two moments it belongs to.
  auto checkGerman = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(text(item("sectionTitle")), q(de.filesHeader()).toUpper());
    EXPECT_EQ(item("addButton")->property("tooltip").toString(), q(de.addFiles()));
    EXPECT_EQ(item("clearButton")->property("tooltip").toString(), q(de.clearList()));
    EXPECT_EQ(item("modeCopy")->property("title").toString(), q(de.modeCopy()));
    EXPECT_EQ(item("modeCopy")->property("subtitle").toString(), q(de.modeCopySub()));
    EXPECT_EQ(item("modeInPlace")->property("title").toString(), q(de.modeInPlace()));
    EXPECT_EQ(item("modeInPlace")->property("subtitle").toString(), q(de.modeInPlaceSub()));
    EXPECT_EQ(text(item("applyButton")), q(de.applyButton(1)));
    EXPECT_EQ(text(item("photosLine")), q(de.photosLine(1)));
    EXPECT_EQ(text(item("selectHint")), q(de.selectHint()));
    // The theme is light, and the tooltip names the next step: switching to dark.
    EXPECT_EQ(item("themeSwitch")->property("tooltip").toString(), q(shellDe.switchToDark));
    EXPECT_EQ(item("languageButton")->property("tooltip").toString(), q(shellDe.interfaceLanguage));
    EXPECT_EQ(item("moreButton")->property("tooltip").toString(), q(toolkitDe.showMenu));
    EXPECT_TRUE(text(item("footerText")).startsWith("Tolvar \u2014 " + q(shellDe.tagline) + " \u00B7 "))
        << text(item("footerText")).toStdString();
    EXPECT_TRUE(root().feedbackUrl().contains("/de/feedback/?utm_source=clarvo&utm_medium=footer"))
        << root().feedbackUrl().toStdString();
    // After the restart the menu has not been opened yet, so its entries have to be made before
    // their marks can be read.
    buildLanguageMenu();
    EXPECT_TRUE(item("language_de")->property("checked").toBool());
    EXPECT_FALSE(item("language_en")->property("checked").toBool());
  };
  checkGerman("after the choice");
  EXPECT_EQ(eval(item("footerLink"), "ToolTip.text").toString(), root().feedbackUrl());
  EXPECT_EQ(text(inside(row(0), "rowBadges")), q(de.badgeClean()));
  // The selection survives the change of language.
  EXPECT_TRUE(row(0)->property("highlighted").toBool());
  EXPECT_TRUE(shown("detailCard"));
  QQuickItem* dimensions = inside(item("detailCard"), "dimensionsRow");
  ASSERT_TRUE(dimensions);
  EXPECT_FALSE(text(inside(dimensions, "value")).isEmpty());
  EXPECT_EQ(text(dimensions->childItems().value(0)), q(de.labelDimensions()));
  EXPECT_EQ(inside(item("detailCard"), "detailClose")->property("tooltip").toString(),
            q(tolvar::toolkitStringsFor(TolvarLocale::de).close));
  // Must have reached the disk before the restart below reads it.
  QTRY_COMPARE_WITH_TIMEOUT(savedSetting("locale"), QString("de"), 5000);

  // The About dialog in the new language; its legal line keeps the company.
  click("moreButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return find("aboutItem") && item("aboutItem")->isVisible(); }, 3000));
  click("aboutItem");
  QObject* about = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (about = find("aboutDialog")) && about->property("opened").toBool(); }, 3000));
  EXPECT_EQ(text(item("aboutName")), "Clarvo");
  EXPECT_EQ(text(item("aboutVersion")), "0.1.0");
  EXPECT_EQ(text(item("aboutLegal")), "Tolvar \u2014 " + q(shellDe.tagline));
  EXPECT_EQ(text(item("aboutLink")), q(clarvoSpec().website));
  EXPECT_EQ(text(item("aboutNotice")), q(shellDe.freeNotice));
  // Spelled out, unlike its neighbours, so this one pins the German wording itself.
  EXPECT_EQ(text(item("aboutLicense")), "Open Source unter der MIT-Lizenz.");
  EXPECT_EQ(text(item("viewLicensesButton")), q(toolkitDe.viewLicenses));
  // Qt's own button texts follow the language too.
  QStringList buttons;
  // The standard buttons are made by Qt, so they are found by walking the dialog's footer and
  // looking at each item's type, not by an object name.
  QList<QQuickItem*> queue{about->property("footer").value<QQuickItem*>()};
  while (!queue.isEmpty()) {
    QQuickItem* i = queue.takeFirst();
    if (!i) continue;
    // The type is asked for by its name because QQuickAbstractButton is declared only in Qt's
    // private headers.
    if (i->inherits("QQuickAbstractButton")) buttons << i->property("text").toString();
    queue.append(i->childItems());
  }
  EXPECT_TRUE(buttons.contains(QString::fromUtf8("Schlie\u00DFen"))) << buttons.join("|").toStdString();
  // The third-party licences, one press away.
  click("viewLicensesButton");
  QObject* licences = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (licences = find("licensesDialog")) && licences->property("opened").toBool(); }, 3000));
  EXPECT_EQ(licences->property("title").toString(), q(toolkitDe.licenses));
  // Collects the titles and texts of all sections in one string, so a single search finds a
  // package name or a licence text wherever it stands.
  QString notices;
  for (const QVariant& section : item("licensesList")->property("model").toList())
    notices += section.toMap().value("title").toString() + "\n" + section.toMap().value("text").toString();
  // The program's own licence, and the statements of what it links and loads with the texts they name.
  for (const char* shipped : {"Permission is hereby granted", "libqt6quick6", "libexif12",
                              "nlohmann-json3-dev", "fonts-noto-core", "GPL-2"})
    EXPECT_TRUE(notices.contains(shipped)) << shipped;
  QPointer<QObject> page(licences);  // a page is made for one opening and let go when closed
  QMetaObject::invokeMethod(licences, "close");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !page || !page->property("visible").toBool(); }, 3000));
  QMetaObject::invokeMethod(about, "close");
  // The dialog is taken down on closing, so its absence is the sign that it has closed.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !find("aboutDialog"); }, 3000));

  // A second start on the same settings folder comes up in German, list restored but not analysed.
  app_.reset();
  start();
  QQuickItem* restored = row(0);
  ASSERT_TRUE(restored);
  EXPECT_EQ(text(inside(restored, "rowTitle")), "plain.png");
  EXPECT_EQ(text(inside(restored, "rowBadges")), "");
  EXPECT_FALSE(inside(restored, "rowStatus")->isVisible());
  EXPECT_TRUE(eval(inside(restored, "rowIcon"), "source").toUrl().toString().endsWith("image.svg"));
  click(restored);
  EXPECT_TRUE(row(0)->property("highlighted").toBool());
  // A restored photo can be selected at once, but the card needs an analysis, which this photo
  // does not have yet.
  EXPECT_FALSE(shown("detailCard"));
  checkGerman("after a restart");  // opens the language menu: the restored photo's analysis may land

  // Back to English; the empty screen's texts follow as well.
  chooseLanguage("en");
  click("clearButton");
  EXPECT_EQ(text(item("emptyNote")), q(strings(TolvarLocale::en).emptyFiles()));
  // Chinese and Japanese share the code points of many characters whose usual shapes differ, so
  // the font family has to follow the language as well, which the last check reads from the
  // window.
  chooseLanguage("ja");
  EXPECT_EQ(text(item("emptyNote")), q(strings(TolvarLocale::ja).emptyFiles()));
  EXPECT_EQ(text(inside(item("placeholder"), "emptyTitle")), q(strings(TolvarLocale::ja).idleTitle()));
  EXPECT_EQ(text(inside(item("placeholder"), "emptySubtitle")), q(strings(TolvarLocale::ja).idleSubtitle()));
  // Japanese text takes the Japanese shapes of the CJK font.
  EXPECT_EQ(window_->property("font").value<QFont>().family(), "Noto Sans CJK JP");
}

// Adds a way to read all check marks of the menu at once, so a test notices an old mark left
// behind and not only a missing new one.
class LanguageMenu : public Screens {
 protected:
  // Gives the codes of the checked entries in menu order and leaves the menu closed. A correct
  // menu gives "de"; "en,de" would mean that the old mark had stayed, and an empty text that no
  // entry was checked.
  std::string checked() {
    buildLanguageMenu();
    QStringList codes;
    for (const char* code :
         {"en", "ru", "id", "cs", "de", "es", "fr", "it", "nl", "pl", "pt", "sv", "tr", "zh", "ja", "ko"})
      if (item(QStringLiteral("language_") + code)->property("checked").toBool()) codes << code;
    return codes.join(",").toStdString();
  }
};

TEST_F(LanguageMenu, ChecksOnlyTheCurrentLanguageAfterSeveralChoices) {
  saveSettings({{"locale", "en"}, {"themeMode", "light"}});
  start();
  EXPECT_EQ(checked(), "en");
  // "de" comes up twice and "en" is chosen again at the end, so a mark that works only on the
  // first choice of a language is noticed.
  for (const char* code : {"de", "fr", "de", "ko", "en"}) {
    chooseLanguage(code);
    EXPECT_EQ(checked(), code);
  }
}

TEST_F(LanguageMenu, ChoosingTheCurrentLanguageWritesItAgainAndKeepsItChecked) {
  saveSettings({{"locale", "fr"}, {"themeMode", "light"}});
  start();
  // The saved value would be the same before and after the choice. With the file gone, "fr" can
  // only come from a new write.
  fs::remove(settingsFile());
  chooseLanguage("fr");
  QTRY_COMPARE_WITH_TIMEOUT(savedSetting("locale"), QString("fr"), 5000);
  EXPECT_EQ(checked(), "fr");
}

// A model reset would show here in two ways: the scroll position would jump, or the row's delegate
// would be replaced. Each action is followed by a check of both.
TEST_F(Screens, SelectionModeAndLanguageKeepTheListsScrollAndRows) {
  saveSettings({{"locale", "en"}, {"themeMode", "light"}});
  start();
  std::vector<std::string> many;
  for (int i = 0; i < 150; ++i)
    many.push_back(photo(QString::asprintf("p%03d.jpg", i).toStdString(), "plain.jpg"));
  controller().addFiles(many);
  QQuickItem* list = item("photoList");
  ASSERT_TRUE(list);
  list->setProperty("contentY", 3000.0);
  // A QPointer turns null when its object is destroyed, so it tells the surviving delegate from a
  // new one that bears the same name.
  QPointer<QQuickItem> delegate = row(60);
  ASSERT_TRUE(delegate);
  // Read back and not assumed to be 3000, since the list may correct the position when it lays out
  // its rows. The bound below only makes sure that it really is scrolled.
  const qreal scrolled = list->property("contentY").toReal();
  ASSERT_GT(scrolled, 2000.0);

  click(delegate);
  EXPECT_EQ(controller().state().selected(), many[60]);
  EXPECT_TRUE(shown("detailCard"));
  // The position is compared exactly, so even a small shift counts, and row 60 must still be the
  // very same object.
  auto unchanged = [&](const char* after) {
    SCOPED_TRACE(after);
    EXPECT_EQ(list->property("contentY").toReal(), scrolled);
    EXPECT_TRUE(delegate);
    EXPECT_EQ(row(60), delegate.data());
    EXPECT_TRUE(row(60)->property("highlighted").toBool());
  };
  unchanged("selecting");
  click("modeInPlace");
  EXPECT_EQ(controller().state().mode(), StripMode::inPlace);
  unchanged("changing the mode");
  chooseLanguage("pl");
  unchanged("changing the language");
  EXPECT_EQ(text(inside(row(60), "rowBadges")), q(strings(TolvarLocale::pl).badgeClean()));
  // The new row is number 150, far below the part in view, so adding it must not move what is
  // shown.
  controller().addFiles(std::vector<std::string>{photo("zzz.png", "plain.png")});
  unchanged("adding");
  click(delegate);
  EXPECT_FALSE(controller().state().selected().has_value());
  EXPECT_EQ(list->property("contentY").toReal(), scrolled);
}

TEST_F(Screens, AddButtonOpensTheFileDialogAndChosenFilesKeepTheirOrder) {
  saveSettings({{"locale", "ja"}, {"themeMode", "light"}});
  start();
  // Qt's own dialog is loaded on Windows only; loaded here, it shows one filter group, labelled in
  // English whatever the language.
  QObject* loader = find("systemDialogLoader");
  ASSERT_TRUE(loader);
  EXPECT_FALSE(find("fileDialog"));
  loader->setProperty("active", true);
  QObject* dialog = find("fileDialog");
  ASSERT_TRUE(dialog);
  const QStringList filters = dialog->property("nameFilters").toStringList();
  ASSERT_EQ(filters.size(), 1);
  EXPECT_TRUE(filters[0].startsWith("Photos and videos (")) << filters[0].toStdString();
  loader->setProperty("active", false);
  // Outside Windows the button opens the desktop's dialog through the chooser, titled in the UI's
  // language. Here there is neither a portal nor Qt's widget application: it closes with nothing.
  QObject* chooser = find("fileChooser");
  ASSERT_TRUE(chooser);
  EXPECT_EQ(chooser->property("title").toString(), QStringLiteral("写真を追加"));
  click("addButton");
  QTRY_VERIFY_WITH_TIMEOUT(!chooser->property("busy").toBool(), 3000);
  EXPECT_TRUE(controller().state().files().empty());

  // What the dialog hands over: its order, as native paths; nothing for an empty answer.
  QObject* panel = item("controlPanel")->property("model").value<QObject*>();
  ASSERT_TRUE(panel);
  const std::string b = photo("b.jpg", "plain.jpg");
  const std::string a = photo("a.png", "plain.png");
  QMetaObject::invokeMethod(panel, "addChosen", Q_ARG(QList<QUrl>, QList<QUrl>{}));
  EXPECT_TRUE(controller().state().files().empty());
  QMetaObject::invokeMethod(
      panel, "addChosen",
      Q_ARG(QList<QUrl>, (QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(b)),
                                      QUrl::fromLocalFile(QString::fromStdString(a))})));
  EXPECT_EQ(controller().state().files(), (std::vector<std::string>{b, a}));
}

TEST_F(Screens, ThemeSwitchCyclesSystemLightDarkAndSavesEachStep) {
  // No theme is saved, so the cycle begins with following the system.
  saveSettings({{"locale", "en"}});
  start();
  controller().addFiles(
      std::vector<std::string>{photo("camera.jpg", "camera.jpg"), photo("plain.png", "plain.png")});
  const auto& shell = tolvar::tolvarShellStringsFor(TolvarLocale::en);
  QQuickItem* button = item("themeSwitch");
  ASSERT_TRUE(button);
  auto icon = [&] { return eval(button, "icon.source").toUrl().toString(); };
  auto tooltip = [&] { return button->property("tooltip").toString(); };

  // Icon and tooltip announce where the next press leads, not the mode in force: in "light" the
  // button shows the dark icon and offers the switch to dark.
  struct Step {
    const char* mode;
    const char* icon;
    std::string_view tooltip;
  } steps[] = {
      {"system", "light_mode.svg", shell.switchToLight},
      {"light", "dark_mode.svg", shell.switchToDark},
      {"dark", "brightness_auto.svg", shell.switchToSystem},
      {"system", "light_mode.svg", shell.switchToLight},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(steps[i].mode);
    // Step 0 checks the state after the start; steps 1 to 3 press the button first, and the third
    // brings the cycle back to "system".
    if (i > 0) {
      click(button);
      QTRY_COMPARE_WITH_TIMEOUT(savedSetting("themeMode"), QString(steps[i].mode), 5000);
    }
    EXPECT_TRUE(icon().endsWith(steps[i].icon)) << icon().toStdString();
    EXPECT_EQ(tooltip(), q(steps[i].tooltip));
    const std::string mode = steps[i].mode;
    if (mode == "light") {
      // The decision changes at once, while the colours get there by a fade, so only they are
      // waited for.
      EXPECT_FALSE(root().darkActive());
      QTRY_COMPARE_WITH_TIMEOUT(root().colors()->surface(), root().lightPalette()->surface(), 3000);
    } else if (mode == "dark") {
      EXPECT_TRUE(root().darkActive());
      // The colours cross-fade to the dark scheme, and the screens follow them.
      QTRY_COMPARE_WITH_TIMEOUT(root().colors()->surface(), root().darkPalette()->surface(), 3000);
      QTRY_COMPARE_WITH_TIMEOUT(window_->color(), root().darkPalette()->pageBackground(), 3000);
      EXPECT_EQ(color(item("sectionTitle")), root().darkPalette()->primary());
      EXPECT_EQ(color(inside(row(0), "rowBadges")), root().darkPalette()->error());
      EXPECT_EQ(color(inside(row(1), "rowBadges")), root().darkPalette()->outline());
    } else {
      // The test does not know which scheme the machine uses, so it requires only that the window
      // agrees with it.
      EXPECT_EQ(root().darkActive(), root().systemDark());
    }
  }
}

// The colours are read without a wait, so a start that first showed light and then faded to dark
// would be caught on the way.
TEST_F(Screens, ASavedDarkThemeStartsDarkWithoutAFade) {
  saveSettings({{"locale", "en"}, {"themeMode", "dark"}});
  start();
  EXPECT_TRUE(root().darkActive());
  EXPECT_FALSE(root().colors()->moving());
  EXPECT_EQ(root().colors()->surface(), root().darkPalette()->surface());
  EXPECT_EQ(window_->color(), root().darkPalette()->pageBackground());
  EXPECT_TRUE(eval(item("themeSwitch"), "icon.source").toUrl().toString().endsWith("brightness_auto.svg"));
}

// A dropped folder stands for the photos in it, subfolders included. They join the loose file in
// one list, each in the place its address had in the drop.
TEST_F(Screens, DroppedFilesAndFoldersAreAddedAsIfChosen) {
  saveSettings({{"locale", "en"}, {"themeMode", "light"}});
  startWithStandIn();
  const std::string loose = photo("loose.jpg", "camera.jpg");
  const fs::path folder = root_ / "drop";
  // Made out of order, with mixed-case extensions and one nested file. The expected list has
  // a.jpg, b.PNG and sub/c.JPEG in that order, and notes.txt is not in it.
  for (const char* name : {"b.PNG", "a.jpg", "sub/c.JPEG"}) {
    fs::create_directories((folder / name).parent_path());
    fs::copy_file(uitest::fixture("plain.jpg"), folder / name);
  }
  uitest::writeText(folder / "notes.txt", "not a photo");

  // The web address names no local file and is left out, but it does not cause the rest of the
  // drop to be refused.
  EXPECT_TRUE(drop({QUrl::fromLocalFile(QString::fromStdString(loose)),
                    QUrl::fromLocalFile(QString::fromStdString(folder.string())),
                    QUrl("https://example.org/remote.jpg")}));
  const std::vector<std::string> expected = {loose, (folder / "a.jpg").string(), (folder / "b.PNG").string(),
                                             (folder / "sub/c.JPEG").string()};
  QTRY_VERIFY_WITH_TIMEOUT(controller().state().files() == expected, 3000);
  EXPECT_EQ(text(inside(row(3), "rowTitle")), "c.JPEG");

  // Dropping the same again adds nothing; during a run a drop is refused.
  drop({QUrl::fromLocalFile(QString::fromStdString(loose))});
  // Still the loose file and the three from the folder, 1 + 3 = 4.
  EXPECT_EQ(controller().state().files().size(), 4u);
  click("applyButton");
  ASSERT_EQ(runner_->runs(), 1);
  EXPECT_FALSE(drop({QUrl::fromLocalFile(QString::fromStdString(photo("late.png", "plain.png")))}));
  EXPECT_EQ(controller().state().files().size(), 4u);
  std::vector<StripOutcome> outcomes;
  for (const auto& path : expected) outcomes.push_back({path, true, 0, StripReason::none});
  runner_->finish(outcomes);
  QTRY_VERIFY_WITH_TIMEOUT(!controller().busy(), 5000);
  // Idle again: drops are taken.
  EXPECT_TRUE(drop({QUrl::fromLocalFile(QString::fromStdString(photo("late.png", "plain.png")))}));
  QTRY_COMPARE_WITH_TIMEOUT(controller().state().files().size(), std::size_t(5), 3000);
}

// The first run begins in English and ends in French, the second begins in French and ends in
// Japanese. Each message must be in the language its own run began with.
TEST_F(Screens, AfterRunMessageIsInTheLanguageInForceWhenTheRunBegan) {
  saveSettings({{"locale", "en"}, {"themeMode", "light"}});
  startWithStandIn();
  const std::vector<std::string> paths = {photo("a.jpg", "camera.jpg"), photo("b.jpg", "xmp.jpg")};
  controller().addFiles(paths);

  click("applyButton");
  ASSERT_EQ(runner_->runs(), 1);
  chooseLanguage("fr");
  // The panel changes at once...
  EXPECT_EQ(text(item("applyButton")), q(strings(TolvarLocale::fr).applyButton(2)));
  runner_->finish({{paths[0], true, 10, StripReason::none}, {paths[1], true, 20, StripReason::none}});
  // ...the message keeps the language of the start.
  QTRY_COMPARE_WITH_TIMEOUT(text(item("snackText")), q(strings(TolvarLocale::en).doneNote(2)), 5000);

  click("applyButton");
  ASSERT_EQ(runner_->runs(), 2);
  chooseLanguage("ja");
  // A success with nothing removed and one failure, so the message counts only the failure:
  // failedNote(1).
  runner_->finish({{paths[0], true, 0, StripReason::none}, {paths[1], false, 0, StripReason::none}});
  QTRY_COMPARE_WITH_TIMEOUT(text(item("snackText")), q(strings(TolvarLocale::fr).failedNote(1)), 5000);
}

TEST_F(Screens, ARealRunCleansCopiesThroughTheEntryPoint) {
  saveSettings({{"locale", "en"}, {"themeMode", "light"}});
  start();
  const AppStrings& en = strings(TolvarLocale::en);
  const std::string camera = photo("camera.jpg", "camera.jpg");
  controller().addFiles(std::vector<std::string>{camera, photo("plain.png", "plain.png")});
  // The measure for both runs: after the first the source must have exactly this size, and after
  // the second it must be smaller, since its metadata is gone.
  const auto before = fs::file_size(camera);
  click("applyButton");
  // The count is 1 although two photos are listed, because plain.png had nothing to remove.
  QTRY_COMPARE_WITH_TIMEOUT(text(item("snackText")), q(en.doneNote(1)), 10000);
  EXPECT_EQ(text(inside(row(0), "rowStatus")), q(en.statusCopy()));
  EXPECT_EQ(color(inside(row(0), "rowStatus")), root().colors()->primary());
  EXPECT_EQ(color(inside(row(1), "rowStatus")), root().colors()->outline());
  EXPECT_EQ(fs::file_size(camera), before);  // a copy was written; the source is untouched
  EXPECT_EQ(color(inside(row(0), "rowBadges")), root().colors()->error());

  // In place: the listed file is rewritten, and its row and open card show what is left.
  click(row(0));
  EXPECT_TRUE(shown("gpsWarning"));
  click("modeInPlace");
  click("applyButton");
  // The file shrinks as soon as it is replaced, which can be before the controller has heard of
  // the run's end, so both are waited for.
  QTRY_VERIFY_WITH_TIMEOUT(fs::file_size(camera) < before && !controller().busy(), 10000);
  QTRY_COMPARE_WITH_TIMEOUT(text(inside(row(0), "rowStatus")), q(en.statusReplaced()), 5000);
  EXPECT_EQ(color(inside(row(0), "rowStatus")), root().colors()->primary());
  EXPECT_EQ(text(inside(row(0), "rowBadges")), q(en.badgeClean()));
  EXPECT_EQ(color(inside(row(0), "rowBadges")), root().colors()->outline());
  EXPECT_TRUE(shown("detailCard"));
  EXPECT_FALSE(shown("gpsWarning"));
  // The open card has to read the rewritten file first; only then does the missing camera line say
  // anything about it.
  QTRY_VERIFY_WITH_TIMEOUT(!shown("detailLoading"), 5000);
  EXPECT_FALSE(lineShown(item("detailCard"), "summary_camera"));
}

// The opener is replaced by a script that does not return until it is released. If the window
// waited for it, the click on the theme switch would go unanswered.
TEST_F(Screens, FooterAndAboutLinksOpenTrackedAddressesWithoutBlockingTheWindow) {
  saveSettings({{"locale", "de"}, {"themeMode", "light"}});
  // A browser opener that records the address and then waits until the test lets it go.
  const fs::path bin = root_ / "bin";
  const fs::path log = root_ / "opened.txt";
  // The script's loop ends when this file appears. Left alone it would run 3000 rounds of 0.02
  // seconds, which makes 60 seconds.
  const fs::path release = root_ / "release";
  // It also gives up once the test's folder is gone, or after about a minute should the test have
  // crashed, so that it never holds the test runner's output open.
  uitest::writeText(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log.string() +
                                          "'\nn=0\nwhile [ ! -e '" + release.string() + "' ] && [ -d '" +
                                          root_.string() +
                                          "' ] && [ $n -lt 3000 ]; do sleep 0.02; n=$((n + 1)); done\n");
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const QByteArray path = qgetenv("PATH");
  // Links are opened through xdg-open, which is looked up in PATH, so the test's folder goes first
  // and the rest stays available for the tools that the script calls.
  qputenv("PATH", QByteArray::fromStdString(bin.string()) + ":" + path);
  // The destructor also runs when a failed ASSERT leaves the test early. It releases the waiting
  // script and puts PATH back, so later tests find the environment as it was.
  struct RestorePath {
    QByteArray path;
    fs::path release;
    ~RestorePath() {
      uitest::writeText(release, "");
      qputenv("PATH", path);
    }
  } restore{path, release};
  start();
  const std::string website = clarvoSpec().website;
  const std::string campaign = "utm_source=clarvo&utm_medium=footer&utm_campaign=v0.1.0";

  click("footerLink");
  QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(uitest::readText(log)),
                            QString::fromStdString(website + "/de/feedback/?" + campaign + "\n"), 5000);
  // The opener is still running, and the window answers.
  click("themeSwitch");
  // Saved as light, so a single press leads to dark; the new mode shows that the click was handled
  // while the script was still running.
  EXPECT_EQ(root().themeMode()->property("mode").toString(), "dark");

  click("moreButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return find("aboutItem") && item("aboutItem")->isVisible(); }, 3000));
  click("aboutItem");
  QObject* about = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (about = find("aboutDialog")) && about->property("opened").toBool(); }, 5000));
  click("aboutLink");
  // Searched for in the log, not compared with all of it, because the footer's line is already
  // there. This address has the medium "about" and, unlike the footer's, no language part.
  QTRY_VERIFY_WITH_TIMEOUT(
      uitest::readText(log).find(website + "?utm_source=clarvo&utm_medium=about&utm_campaign=v0.1.0\n") !=
          std::string::npos,
      5000);
  QMetaObject::invokeMethod(about, "close");
}

TEST_F(Screens, ASettingsFolderThatCannotBeMadeIsReportedInAWindow) {
  // A regular file cannot contain a folder, so making "blocker/data" fails for every user. Taking
  // away write permission would not stop a superuser.
  uitest::writeText(root_ / "blocker", "a file where a folder should be");
  qputenv("TOLVAR_DATA_DIR", (root_ / "blocker" / "data").string().c_str());
  // start() is not used, as its checks would report the very failure wanted here. There is no
  // scope either, so controller() and root() cannot be called in this test.
  app_ = clarvoMain();
  ASSERT_TRUE(app_);
  EXPECT_TRUE(app_->failed());
  EXPECT_EQ(app_->scope(), nullptr);
  window_ = app_->window();
  ASSERT_TRUE(window_);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  const QString message = text(item("failureText"));
  EXPECT_TRUE(message.startsWith("Clarvo cannot start.")) << message.toStdString();
  EXPECT_TRUE(message.contains(QString::fromStdString((root_ / "blocker" / "data").string())))
      << message.toStdString();
}

/// WCAG contrast ratio of two colours.
double contrast(const QColor& a, const QColor& b) {
  // Each sRGB channel is made linear and then weighted. The weights 0.2126, 0.7152 and 0.0722 add
  // up to 1, so white has the luminance 1 and black 0.
  auto luminance = [](const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  // The lighter colour always goes on top, so the order of the arguments does not matter. White on
  // black gives 1.05 / 0.05 = 21, and two equal colours give 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The run button stands below the scrolling part of the panel. However long a language's texts
// are, the button must be fully inside the window and the scrolling part must end above it.
TEST_F(Screens, AtTheMinimumSizeThePanelFitsOrScrollsAndTheRunButtonShowsInEveryLanguage) {
  saveSettings({{"locale", "en"}, {"themeMode", "light"}});
  start();
  window_->resize(window_->minimumSize());
  ASSERT_EQ(window_->minimumSize(), QSize(680, 480));
  QTRY_COMPARE_WITH_TIMEOUT(window_->contentItem()->size(), QSizeF(680, 480), 3000);
  for (TolvarLocale locale : tolvar::kTolvarLocales) {
    SCOPED_TRACE(std::string(tolvar::localeName(locale)));
    // With an empty list the panel is at its tallest: it shows the note about adding photos.
    // (The language menu scrolls at this height; the language is set as the menu sets it.)
    app_->scope()->read(tolvar::tolvarLocaleProvider).set(locale).wait();
    ASSERT_TRUE(QQuickTest::qWaitForPolish(window_, 3000));
    QQuickItem* button = item("applyButton");
    QQuickItem* scroll = item("panelScroll");
    ASSERT_TRUE(button && scroll);
    EXPECT_TRUE(button->isVisible());
    // Mapped to the scene, so that the button's edges can be compared with the window's height and
    // with the scroll area, whatever items they are nested in.
    const QRectF drawn = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
    EXPECT_GE(drawn.height(), 40);
    EXPECT_GE(drawn.top(), 0);
    EXPECT_LE(drawn.bottom(), window_->height());
    EXPECT_LE(scroll->mapRectToScene(QRectF(0, 0, scroll->width(), scroll->height())).bottom(), drawn.top());
    // What does not fit scrolls, with a bar to say so; its end brings the last part into view.
    const bool overflows = scroll->property("contentHeight").toReal() > scroll->height();
    EXPECT_EQ(item("panelScrollBar")->isVisible(), overflows);
    // The furthest position is the content's height less the visible height: 600 pixels of content
    // in an area of 400 can be scrolled by 200.
    if (overflows)
      scroll->setProperty("contentY", scroll->property("contentHeight").toReal() - scroll->height());
    QQuickItem* last = item("infoBox");
    // Measured within the scroll area, after scrolling to the end if there was a need. One pixel
    // of slack on either side allows for rounding.
    const QRectF lastDrawn = last->mapRectToItem(scroll, QRectF(0, 0, last->width(), last->height()));
    EXPECT_LE(lastDrawn.bottom(), scroll->height() + 1);
    EXPECT_GE(lastDrawn.top(), -1);
    // Back to the top, so that the next language starts from the same position.
    scroll->setProperty("contentY", 0);
  }
}

// Each case asks for the mode not in force: the window starts with copies, then goes to in place,
// back to copies and to in place again. A key that did nothing would therefore fail.
TEST_F(Screens, EnterPressesTheFocusedButtonAsSpaceDoes) {
  saveSettings({{"locale", "en"}, {"themeMode", "light"}});
  start();
  struct Case {
    const char* button;
    Qt::Key key;
    StripMode expected;
  } cases[] = {{"modeInPlace", Qt::Key_Return, StripMode::inPlace},
               {"modeCopy", Qt::Key_Enter, StripMode::copy},
               {"modeInPlace", Qt::Key_Space, StripMode::inPlace}};
  for (const Case& c : cases) {
    item(c.button)->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(item(c.button)->hasActiveFocus());
    // Key_Enter is the key on the number pad and comes with the keypad modifier from a real
    // keyboard; Key_Return is the one in the main block.
    QTest::keyClick(window_, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QTRY_COMPARE_WITH_TIMEOUT(controller().state().mode(), c.expected, 3000);
  }
  // A held key is one press: the check box toggles once.
  item("optionThorough")->forceActiveFocus(Qt::TabFocusReason);
  QTest::keyPress(window_, Qt::Key_Return);
  // Built by hand because its last argument marks the press as an automatic repeat, which is what
  // a held key sends.
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
  QCoreApplication::sendEvent(window_, &repeat);
  QTest::keyRelease(window_, Qt::Key_Return);
  QTRY_VERIFY_WITH_TIMEOUT(controller().state().options().thorough, 3000);
  // Leaves time for a second toggle to take effect; without the pause, one that came late would go
  // unnoticed.
  QTest::qWait(100);
  EXPECT_TRUE(controller().state().options().thorough);
}

TEST_F(Screens, TheLicencesScrollWithTheWheelAndKeysAndSpeakTheLanguage) {
  saveSettings({{"locale", "ja"}, {"themeMode", "light"}});
  start();
  const auto& toolkit = tolvar::toolkitStringsFor(TolvarLocale::ja);
  click("moreButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return find("aboutItem") && item("aboutItem")->isVisible(); }, 3000));
  click("aboutItem");
  QObject* about = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (about = find("aboutDialog")) && about->property("opened").toBool(); }, 3000));
  click("viewLicensesButton");
  QObject* licences = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (licences = find("licensesDialog")) && licences->property("opened").toBool(); }, 3000));
  EXPECT_EQ(licences->property("title").toString(), q(toolkit.licenses));
  EXPECT_EQ(text(item("licensesClose")), q(toolkit.close));

  QQuickItem* flick = item("licensesList");
  ASSERT_TRUE(flick);
  ASSERT_TRUE(QQuickTest::qWaitForPolish(window_, 3000));
  const auto y = [&] { return flick->property("contentY").toReal(); };
  // The content of a list view need not begin at 0, so its top is compared with originY.
  EXPECT_EQ(y(), flick->property("originY").toReal());
  // The wheel, over the text.
  const QPointF centre = flick->mapToScene(QPointF(flick->width() / 2, flick->height() / 2));
  // One notch of an ordinary wheel is 120 units of an eighth of a degree, or 15 degrees. The
  // negative sign moves on towards the end of the text.
  QWheelEvent wheel(centre, window_->mapToGlobal(centre.toPoint()), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(window_, &wheel);
  QTRY_VERIFY_WITH_TIMEOUT(y() > 0, 3000);
  // The keys, from the moment it opened.
  const qreal afterWheel = y();
  QTest::keyClick(window_, Qt::Key_PageDown);
  // Asks for more than half of the visible height, so a step of a single line does not pass as a
  // page.
  QTRY_VERIFY_WITH_TIMEOUT(y() > afterWheel + flick->height() / 2, 3000);
  QTest::keyClick(window_, Qt::Key_End);
  // A list's origin moves as sections are laid out: the ends are measured from it.
  const auto origin = [&] { return flick->property("originY").toReal(); };
  QTRY_COMPARE_WITH_TIMEOUT(y(), origin() + flick->property("contentHeight").toReal() - flick->height(),
                            3000);
  QTest::keyClick(window_, Qt::Key_Home);
  QTRY_COMPARE_WITH_TIMEOUT(y(), origin(), 3000);
}

// The selection moves with the keys and stays in view. The same list then loses one row through
// the Delete key and one through the row's menu.
TEST_F(Screens, KeysMoveTheSelectionInViewDeleteRemovesAndCtrlOOpensTheDialog) {
  saveSettings({{"locale", "en"}, {"themeMode", "light"}});
  start();
  std::vector<std::string> paths;
  // The files are never made: a path can be listed without one, and this test looks only at rows
  // and selection.
  for (int i = 0; i < 60; ++i)
    paths.push_back((root_ / "photos" / ("p" + std::to_string(100 + i) + ".jpg")).string());
  controller().addFiles(paths);
  QQuickItem* list = item("photoList");
  ASSERT_TRUE(list);
  click(row(0));  // the list takes the keys from here on
  ASSERT_TRUE(list->hasActiveFocus());
  auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(window_, k, m); };
  // Turns the selected path into its place in the list. With nothing selected, value_or("")
  // searches for an empty path, which is not listed, and the result is -1.
  auto selectedIndex = [&] {
    const auto& s = controller().state();
    const auto at = std::find(s.files().begin(), s.files().end(), s.selected().value_or(""));
    return at == s.files().end() ? -1 : static_cast<int>(at - s.files().begin());
  };
  EXPECT_EQ(selectedIndex(), 0);
  key(Qt::Key_Down);
  EXPECT_EQ(selectedIndex(), 1);
  key(Qt::Key_Up);
  key(Qt::Key_Up);  // stays on the first row
  EXPECT_EQ(selectedIndex(), 0);
  key(Qt::Key_PageDown);
  // How many rows make a page depends on the layout, so the test asks only for a move beyond the
  // next row.
  EXPECT_GT(selectedIndex(), 1);
  key(Qt::Key_End);
  EXPECT_EQ(selectedIndex(), 59);
  // Kept in view: the last row's delegate is on screen.
  QQuickItem* last = row(59);
  ASSERT_TRUE(last);
  const QPointF top = last->mapToItem(list, QPointF(0, 0));
  EXPECT_GE(top.y(), -1);
  EXPECT_LE(top.y() + last->height(), list->height() + 1);
  key(Qt::Key_Home);
  EXPECT_EQ(selectedIndex(), 0);

  // The selection goes from row 0 to row 1, so Delete takes out paths[1]. 59 entries remain,
  // paths[2] moves up to index 1 and nothing is selected.
  key(Qt::Key_Down);
  key(Qt::Key_Delete);
  EXPECT_EQ(controller().state().files().size(), 59u);
  EXPECT_EQ(controller().state().files()[1], paths[2]);
  EXPECT_FALSE(controller().state().selected());

  // The menu key opens the selected row's menu (made on first use); its last entry removes the row.
  key(Qt::Key_Home);
  key(Qt::Key_Menu);
  QObject* menu = find("rowMenu");
  ASSERT_TRUE(menu);
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 3000));
  // Home has selected row 0 again, so this entry removes paths[0]. Of the 60 paths 58 remain, and
  // paths[2] is now the first.
  click(item("removeFromListItem"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 3000));
  EXPECT_EQ(controller().state().files().size(), 58u);
  EXPECT_EQ(controller().state().files()[0], paths[2]);

  // Outside Windows Ctrl+O asks the chooser (here it has no dialog to show and closes at once).
  QObject* chooser = find("fileChooser");
  ASSERT_TRUE(chooser);
  // Set up before the key is pressed: the chooser may become busy and idle again before the test
  // looks, and only a recorded signal proves that it was asked.
  QSignalSpy asked(chooser, SIGNAL(busyChanged()));
  key(Qt::Key_O, Qt::ControlModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return asked.count() > 0; }, 3000));
  QTRY_VERIFY_WITH_TIMEOUT(!chooser->property("busy").toBool(), 3000);
}

// Walks the tree a screen reader would see, collects controls without a name, and then checks
// single lines of the card and the About dialog.
TEST_F(Screens, EveryControlHasAnAccessibleNameAndRole) {
  saveSettings({{"locale", "ja"}, {"themeMode", "light"}});
  start();
  controller().addFiles(
      std::vector<std::string>{photo("camera.jpg", "camera.jpg"), photo("plain.png", "plain.png")});
  // Selecting a photo opens the card, so its controls are part of the walk.
  click(row(0));
  ASSERT_TRUE(QQuickTest::qWaitForPolish(window_, 3000));
  // Something must listen, or Qt makes no accessible objects.
  QAccessible::installUpdateHandler([](QAccessibleEvent*) {});
  QAccessibleInterface* top = QAccessible::queryAccessibleInterface(window_);
  ASSERT_TRUE(top);
  const QSet<QAccessible::Role> controls = {QAccessible::Button,      QAccessible::CheckBox,
                                            QAccessible::RadioButton, QAccessible::ListItem,
                                            QAccessible::List,        QAccessible::Link};
  QList<QAccessibleInterface*> queue{top};
  QStringList unnamed;
  QSet<QAccessible::Role> seen;
  int count = 0;
  // Visited objects are not remembered, so the limit of 5000 makes sure that the walk ends.
  while (!queue.isEmpty() && count < 5000) {
    QAccessibleInterface* i = queue.takeFirst();
    ++count;
    if (!i || !i->isValid()) continue;
    // Only visible controls need a name; hidden ones are still followed into their children.
    if (controls.contains(i->role()) && !i->state().invisible) {
      seen.insert(i->role());
      if (i->text(QAccessible::Name).trimmed().isEmpty())
        unnamed << QStringLiteral("%1 (%2)")
                       .arg(i->object() ? i->object()->objectName() : "?")
                       .arg(int(i->role()));
    }
    for (int c = 0; c < i->childCount(); ++c) queue.append(i->child(c));
  }
  // The card's lines that are no controls still speak: the GPS warning, what a bounded list leaves
  // out and what cleaning leaves; and its close button says it closes.
  QTRY_VERIFY_WITH_TIMEOUT(shown("leavesNote"), 5000);
  // The spoken name must equal the text on screen. These lines are plain text to a screen reader,
  // not controls, so the walk above did not check them.
  for (const char* line : {"gpsWarning", "detailMore", "leavesMore", "leavesNote"}) {
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(item(line));
    ASSERT_TRUE(i) << line;
    EXPECT_EQ(i->role(), QAccessible::StaticText) << line;
    EXPECT_EQ(i->text(QAccessible::Name), text(item(line))) << line;
  }
  EXPECT_FALSE(text(item("leavesNote")).isEmpty());
  EXPECT_EQ(QAccessible::queryAccessibleInterface(item("detailClose"))->text(QAccessible::Name),
            q(tolvar::toolkitStringsFor(TolvarLocale::ja).close));
  // The About dialog has a name to be announced by.
  click("moreButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return find("aboutItem") && item("aboutItem")->isVisible(); }, 3000));
  click("aboutItem");
  QObject* about = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (about = find("aboutDialog")) && about->property("opened").toBool(); }, 3000));
  // The item with the dialog role belongs to a private Qt type, so it is reached from the content
  // by climbing the parents until the class name fits.
  QQuickItem* aboutItem = about->property("contentItem").value<QQuickItem*>();
  while (aboutItem && !aboutItem->inherits("QQuickPopupItem")) aboutItem = aboutItem->parentItem();
  ASSERT_TRUE(aboutItem);
  QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(aboutItem);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->role(), QAccessible::Dialog);
  EXPECT_EQ(dialog->text(QAccessible::Name), about->property("title").toString());
  EXPECT_TRUE(dialog->text(QAccessible::Name).contains("Clarvo"));
  // The handler is set for the whole process, so it is taken out again before the tests that
  // follow.
  QAccessible::installUpdateHandler(nullptr);
  EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(", ").toStdString();
  // Keeps the check above from passing on an empty walk: each kind of control must have been met
  // at least once.
  for (auto role : {QAccessible::Button, QAccessible::CheckBox, QAccessible::RadioButton,
                    QAccessible::ListItem, QAccessible::List, QAccessible::Link})
    EXPECT_TRUE(seen.contains(role)) << int(role);
}

TEST_F(Screens, OptionsReachTheRunAndRowsSayWhatItDid) {
  saveSettings({{"locale", "en"}, {"themeMode", "light"}});
  startWithStandIn();
  const AppStrings& en = strings(TolvarLocale::en);
  EXPECT_EQ(text(item("optionThorough")), q(en.optionThorough()));
  EXPECT_FALSE(item("optionThorough")->property("checked").toBool());
  click("optionThorough");
  EXPECT_TRUE(controller().state().options().thorough);
  EXPECT_TRUE(item("optionThorough")->property("checked").toBool());
  QTRY_COMPARE_WITH_TIMEOUT(savedSetting("clv.thorough"), QString("true"), 5000);
  // Upright by default.
  EXPECT_TRUE(controller().state().options().keepOrientation);
  EXPECT_TRUE(item("optionKeepOrientation")->property("checked").toBool());

  const std::vector<std::string> paths = {photo("camera.jpg", "camera.jpg"), photo("notes.jpg", "text.jpg"),
                                          photo("appended.jpg", "appended.jpg")};
  controller().addFiles(paths);
  // The photo with an image after its end carries leftovers the default cleaning keeps: a muted badge.
  QTRY_VERIFY_WITH_TIMEOUT(inside(row(2), "rowResidual")->isVisible(), 5000);
  EXPECT_FALSE(inside(row(0), "rowResidual")->isVisible());

  click("applyButton");
  EXPECT_TRUE(enabled("optionKeepOrientation"));  // options stay changeable during a run
  StripOutcome copied{paths[0], true, 2048, StripReason::none};
  copied.output = (root_ / "photos" / "camera_clean (2).jpg").string();
  runner_->finish({copied,
                   {paths[1], true, 0, StripReason::notAReadablePhoto},
                   {paths[2], false, 0, StripReason::writeFailed}});
  QTRY_VERIFY_WITH_TIMEOUT(!controller().busy(), 5000);
  EXPECT_EQ(text(inside(row(0), "rowResult")), "2.0 KB removed \u00B7 Saved as camera_clean (2).jpg");
  EXPECT_EQ(text(inside(row(1), "rowStatus")), q(en.statusSkipped()));
  EXPECT_NE(text(inside(row(1), "rowStatus")), q(en.statusReplaced()));
  EXPECT_FALSE(inside(row(1), "rowResult")->isVisible());
  EXPECT_EQ(text(inside(row(2), "rowStatus")), q(en.statusFailed()));

  // The card lists what the photo gives away, read off the UI thread, and what cleaning leaves.
  click(row(2));
  QTRY_VERIFY_WITH_TIMEOUT(!item("detailLoading")->isVisible() && shown("leavesTitle"), 5000);
  EXPECT_EQ(text(item("leavesTitle")), q(en.leavesTitle()));
  EXPECT_EQ(text(item("leavesNote")), q(en.leavesHintOn()));  // thorough is on
  click(row(0));
  QTRY_VERIFY_WITH_TIMEOUT(shown("allDetailsTitle"), 5000);
  EXPECT_EQ(text(item("allDetailsTitle")), q(en.detailWords().allDetails));
}

// Runs in Swedish and then in French, and opens the dialogs over each other, so tooltips, menus
// and long labels are checked under less usual conditions.
TEST_F(Screens, TrialMendsTooltipsMenusLicencesAndCardRows) {
  saveSettings({{"locale", "sv"}, {"themeMode", "light"}});
  start();
  // Tooltips take the inverse-surface pair, readable in the light theme.
  QObject* tip = nullptr;
  // Looks at the button's direct children only, since a search of the whole window would return
  // the first tooltip of some other control.
  for (QObject* o : item("addButton")->children())
    if (o->objectName() == "tooltip") tip = o;
  ASSERT_TRUE(tip);
  const QColor ink = color(tip->property("contentItem").value<QQuickItem*>());
  const QColor box = color(tip->property("background").value<QQuickItem*>());
  EXPECT_EQ(box, root().colors()->inverseSurface());
  // 4.5 is the contrast that WCAG asks for at level AA for text of ordinary size.
  EXPECT_GE(contrast(ink, box), 4.5);

  // No "Show menu" tooltip over the open menu.
  QQuickItem* more = item("moreButton");
  click(more);
  QObject* menu = find("moreMenu");
  ASSERT_TRUE(menu);
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 3000));
  EXPECT_TRUE(more->property("tooltipSuppressed").toBool());

  // The licence page wraps its lines, scrolls with the wheel and closes in the interface's language.
  click(item("aboutItem"));
  QObject* about = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (about = find("aboutDialog")) && about->property("opened").toBool(); }, 3000));
  EXPECT_EQ(text(item("aboutClose")), QString::fromUtf8("St\u00E4ng"));
  click("viewLicensesButton");
  QObject* licences = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (licences = find("licensesDialog")) && licences->property("opened").toBool(); }, 3000));
  EXPECT_EQ(text(item("licensesClose")), QString::fromUtf8("St\u00E4ng"));
  QQuickItem* flick = item("licensesList");
  QQuickItem* notices = inside(flick, "licensesText");
  ASSERT_TRUE(flick && notices);
  // The text is no wider than the page, which shows that long lines are wrapped and not cut off.
  EXPECT_LE(notices->property("contentWidth").toReal(), flick->width());
  // There has to be more text than fits, or the wheel below would have nothing to move.
  ASSERT_GT(flick->property("contentHeight").toReal(), flick->height());
  const QPointF centre = flick->mapToScene(QPointF(flick->width() / 2, flick->height() / 2));
  // Three notches of 120 units in one event.
  QWheelEvent wheel(centre, window_->mapToGlobal(centre), QPoint(), QPoint(0, -360), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(window_, &wheel);
  QTRY_VERIFY_WITH_TIMEOUT(flick->property("contentY").toReal() > 0, 3000);
  QMetaObject::invokeMethod(licences, "close");
  QMetaObject::invokeMethod(about, "close");

  // At the smallest width, in French, a card row cuts its value and keeps its label whole.
  QMetaObject::invokeMethod(root().locale(), "set", Q_ARG(QString, "fr"));
  window_->resize(680, 480);
  controller().addFiles(std::vector<std::string>{photo("camera.jpg", "camera.jpg")});
  click(row(0));
  // Polls with maybeInside(), as inside() would record a failure on each try before the line
  // exists.
  QTRY_VERIFY_WITH_TIMEOUT(maybeInside(item("detailCard"), "summary_camera"), 5000);
  QQuickItem* cameraRow = inside(item("detailCard"), "summary_camera");
  ASSERT_TRUE(cameraRow);
  ASSERT_TRUE(QQuickTest::qWaitForPolish(window_, 3000));
  QQuickItem* label = inside(cameraRow, "label");
  EXPECT_EQ(text(label), q(strings(TolvarLocale::fr).labelCamera()));
  EXPECT_FALSE(label->property("truncated").toBool());
}

// Uses a photo with many details at the smallest window size, so that the card has to scroll. It
// then checks that values keep clear of the bar and that scrolling stops at the edge of a line.
TEST_F(Screens, TheCardsLinesStayClearOfItsScrollBarAndComeToRestWhole) {
  saveSettings({{"locale", "en"}, {"themeMode", "light"}});
  start();
  window_->resize(680, 480);
  controller().addFiles(std::vector<std::string>{photo("identity.jpg", "identity.jpg")});
  click(row(0));
  QQuickItem* card = item("detailCard");
  QTRY_VERIFY_WITH_TIMEOUT(shown("allDetailsTitle") && !shown("detailLoading"), 5000);
  ASSERT_TRUE(QQuickTest::qWaitForPolish(window_, 3000));
  auto* lists = qobject_cast<QQuickItem*>(inside(card, "detailLists"));
  QQuickItem* bar = inside(card, "detailScrollBar");
  ASSERT_TRUE(lists && bar);
  ASSERT_GT(lists->property("contentHeight").toReal(), lists->height());  // it scrolls
  EXPECT_TRUE(bar->isVisible());

  // Every value ends left of the bar, however long.
  const qreal barLeft = bar->mapToItem(card, QPointF(0, 0)).x();
  // Counted so that the loop cannot pass without having met any values; more than 20 are required
  // after it. The right edges are mapped to the card, the same coordinates as the bar's left edge.
  int values = 0;
  QList<QQuickItem*> queue{lists};
  while (!queue.isEmpty()) {
    QQuickItem* i = queue.takeFirst();
    if (i->objectName() == "value" && i->isVisible()) {
      ++values;
      EXPECT_LE(i->mapToItem(card, QPointF(i->width(), 0)).x(), barLeft) << text(i).toStdString();
    }
    queue.append(i->childItems());
  }
  EXPECT_GT(values, 20);

  // Scrolled by the wheel, the list comes to rest with a whole line at its top, not half of one.
  auto lineTopAt = [&](qreal y) -> qreal {
    // Finds the line that lies at height y of the content, one pixel in from the left, and returns
    // where it begins; -1 means that there is none, as in a gap.
    QQuickItem* column = lists->property("contentItem").value<QQuickItem*>()->childItems().value(0);
    QQuickItem* line = column ? column->childAt(1, y) : nullptr;
    if (!line) return -1;
    // A section is one item that holds several lines, so the line inside it counts. With a section
    // at 100 and an inner line at 40 within it, the result is 140.
    if (line->property("sectionLines").toBool())
      if (QQuickItem* inner = line->childAt(1, y - line->y())) return line->y() + inner->y();
    return line->y();
  };
  const QPointF centre = lists->mapToScene(QPointF(lists->width() / 2, lists->height() / 2));
  // Two notches on and one back, so both directions are covered and the list still ends up below
  // its top, as the check for a position above 0 requires.
  for (const int notches : {-1, -1, 1}) {
    QWheelEvent wheel(centre, window_->mapToGlobal(centre), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window_, &wheel);
    SCOPED_TRACE(notches);
    const auto contentY = [&] { return lists->property("contentY").toReal(); };
    // At rest and aligned at the same time: a line met in passing while the list is still moving
    // does not count.
    QTRY_VERIFY_WITH_TIMEOUT(!lists->property("moving").toBool() && lineTopAt(contentY()) == contentY(),
                             3000);
    QTest::qWait(300);  // and it stays there
    EXPECT_GT(contentY(), 0);
    EXPECT_EQ(lineTopAt(contentY()), contentY());
  }
}

TEST_F(Screens, EachPhotosCardOpensAtItsTopAndTheKeysScrollAndCloseIt) {
  saveSettings({{"locale", "en"}, {"themeMode", "light"}});
  start();
  window_->resize(680, 480);
  controller().addFiles(
      std::vector<std::string>{photo("identity.jpg", "identity.jpg"), photo("second.jpg", "identity.jpg")});
  click(row(0));
  QQuickItem* card = item("detailCard");
  QTRY_VERIFY_WITH_TIMEOUT(shown("allDetailsTitle") && !shown("detailLoading"), 5000);
  auto* lists = inside(card, "detailLists");
  ASSERT_TRUE(lists);
  const auto contentY = [&] { return lists->property("contentY").toReal(); };

  // The lines take the keys: one Tab stop, the page and arrow keys scroll them.
  EXPECT_TRUE(lists->activeFocusOnTab());
  lists->forceActiveFocus(Qt::TabFocusReason);
  ASSERT_TRUE(lists->hasActiveFocus());
  QQuickItem* ring = inside(card, "detailListsFocus");
  ASSERT_TRUE(ring);
  EXPECT_TRUE(ring->isVisible());
  QTest::keyClick(window_, Qt::Key_PageDown);
  QTRY_VERIFY_WITH_TIMEOUT(contentY() > lists->height() / 2, 3000);
  const qreal paged = contentY();
  QTest::keyClick(window_, Qt::Key_Up);
  QTRY_VERIFY_WITH_TIMEOUT(contentY() < paged, 3000);
  QTest::keyClick(window_, Qt::Key_Down);
  QTest::keyClick(window_, Qt::Key_Down);
  QTRY_VERIFY_WITH_TIMEOUT(contentY() > paged - 1, 3000);

  // The next photo's card starts at its top line.
  click(row(1));
  QTRY_VERIFY_WITH_TIMEOUT(controller().state().selected() == controller().state().files()[1], 3000);
  QTRY_COMPARE_WITH_TIMEOUT(contentY(), 0.0, 3000);

  // Escape closes it, and the keys go back to the photo list.
  QTest::keyClick(window_, Qt::Key_End);  // the list moves the selection
  lists->forceActiveFocus(Qt::TabFocusReason);
  QTest::keyClick(window_, Qt::Key_Escape);
  QTRY_VERIFY_WITH_TIMEOUT(!card->isVisible(), 3000);
  EXPECT_FALSE(controller().state().selected());
  EXPECT_TRUE(item("photoList")->hasActiveFocus());
  // And opened again on the same photo, it is at its top again.
  click(row(1));
  QTRY_VERIFY_WITH_TIMEOUT(card->isVisible(), 3000);
  EXPECT_EQ(contentY(), 0.0);
}

TEST_F(Screens, TheFocusedControlIsMarkedInLightAndDark) {
  for (const char* theme : {"light", "dark"}) {
    SCOPED_TRACE(theme);
    saveSettings({{"locale", "en"}, {"themeMode", theme}});
    start();
    controller().addFiles(std::vector<std::string>{photo("camera.jpg", "camera.jpg")});
    ASSERT_TRUE(QQuickTest::qWaitForPolish(window_, 3000));
    // What is drawn where the control is, with and without the focus.
    auto picture = [&](QQuickItem* control) {
      EXPECT_TRUE(QQuickTest::qWaitForPolish(window_, 3000));
      QTest::qWait(50);
      const QRectF area =
          control->mapRectToScene(QRectF(-4, -4, control->width() + 8, control->height() + 8));
      return window_->grabWindow().copy(area.toAlignedRect());
    };
    for (const char* name : {"applyButton", "photoList", "addButton", "optionThorough", "themeSwitch"}) {
      SCOPED_TRACE(name);
      QQuickItem* control = item(name);
      ASSERT_TRUE(control);
      const QImage before = picture(control);
      control->forceActiveFocus(Qt::TabFocusReason);
      ASSERT_TRUE(control->hasActiveFocus());
      const QImage focused = picture(control);
      EXPECT_NE(before, focused);
      control->setFocus(false);
      window_->contentItem()->forceActiveFocus();
      EXPECT_EQ(picture(control), before);
    }
    app_.reset();
  }
}

TEST_F(Screens, RightClickOpensTheMenuOnTheRowUnderThePointerAndChangesNothingElse) {
  saveSettings({{"locale", "en"}, {"themeMode", "light"}});
  start();
  controller().addFiles(std::vector<std::string>{photo("a.jpg", "camera.jpg"), photo("b.jpg", "camera.jpg"),
                                                 photo("c.jpg", "camera.jpg")});
  click(row(0));
  QTRY_VERIFY_WITH_TIMEOUT(shown("detailCard") && !shown("detailLoading"), 5000);
  QQuickItem* list = item("photoList");
  ASSERT_TRUE(list->hasActiveFocus());
  const auto selected = controller().state().selected();
  for (int target : {0, 2}) {  // the selected row, and another one
    SCOPED_TRACE(target);
    QQuickItem* r = row(target);
    ASSERT_TRUE(r);
    const QPointF at = r->mapToScene(QPointF(r->width() / 3, r->height() / 2));
    const QPointF rowTop = r->mapToScene(QPointF(0, 0));
    QTest::mouseClick(window_, Qt::RightButton, {}, at.toPoint());
    QObject* menu = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (menu = r->property("menu").value<QObject*>()) && menu->property("opened").toBool(), 3000);
    EXPECT_EQ(controller().state().selected(), selected);  // no toggling, the card stays
    EXPECT_TRUE(shown("detailCard"));
    EXPECT_EQ(r->mapToScene(QPointF(0, 0)), rowTop);  // nothing moved
    // The menu opens where the pointer is, on that row.
    auto* popupItem = menu->property("contentItem").value<QQuickItem*>();
    ASSERT_TRUE(popupItem);
    const QPointF menuTop = popupItem->mapToScene(QPointF(0, 0));
    EXPECT_NEAR(menuTop.y(), at.y(), 60);
    // The keys go to the menu, not the list behind it.
    QTest::keyClick(window_, Qt::Key_Down);
    QTest::keyClick(window_, Qt::Key_Down);
    EXPECT_EQ(controller().state().selected(), selected);
    QTest::keyClick(window_, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!menu->property("visible").toBool(), 3000);
    EXPECT_EQ(controller().state().selected(), selected);
    EXPECT_TRUE(shown("detailCard"));
  }
}

TEST_F(Screens, TheLicenceSummaryNamesEveryLibraryTheWindowLinksInEachLanguage) {
  saveSettings({{"locale", "en"}, {"themeMode", "light"}});
  start();
  auto summary = [&] {
    const QVariantList sections = root().property("thirdPartyNotices").toList();
    return sections.isEmpty() ? QString() : sections.front().toMap().value("text").toString();
  };
  const QString english = summary();
  for (const auto& named : tolvar::tolvarLocaleNames) {
    const QString code = q(tolvar::localeName(named.locale));
    SCOPED_TRACE(code.toStdString());
    QMetaObject::invokeMethod(root().locale(), "set", Q_ARG(QString, code));
    const QString text = summary();
    for (const char* library : {"Qt 6", "libexif", "libheif", "libde265", "dav1d", "libaom", "libwebp",
                                "nlohmann-json", "Noto Sans"})
      EXPECT_TRUE(text.contains(QString::fromLatin1(library))) << library;
    EXPECT_EQ(text.count("<tr"), english.count("<tr"));
    if (code != "en") {
      EXPECT_NE(text, english);
    }
  }
}

TEST_F(Screens, TheAccessibilityTreeReadsTheListedRowsInScreenOrder) {
  saveSettings({{"locale", "en"}, {"themeMode", "light"}});
  start();
  QAccessible::installUpdateHandler([](QAccessibleEvent*) {});
  std::vector<std::string> paths;
  for (int i = 0; i < 40; ++i)
    paths.push_back((root_ / "photos" / ("p" + std::to_string(100 + i) + ".jpg")).string());
  controller().addFiles(paths);
  QQuickItem* list = item("photoList");
  ASSERT_TRUE(list);
  // The rows a screen reader finds under the list, in its order, with where each is drawn.
  auto read = [&] {
    EXPECT_TRUE(QQuickTest::qWaitForPolish(window_, 3000));
    QTest::qWait(50);  // the rows put themselves in order once laid out
    std::vector<std::pair<QString, qreal>> rows;
    QList<QAccessibleInterface*> queue{QAccessible::queryAccessibleInterface(list)};
    while (!queue.isEmpty()) {
      QAccessibleInterface* i = queue.takeFirst();
      if (!i || !i->isValid()) continue;
      if (i->role() == QAccessible::ListItem) {
        rows.push_back({i->text(QAccessible::Name).section(',', 0, 0), i->rect().y()});
        continue;
      }
      for (int c = 0; c < i->childCount(); ++c) queue.append(i->child(c));
    }
    return rows;
  };
  auto inScreenOrder = [](const std::vector<std::pair<QString, qreal>>& rows) {
    return std::is_sorted(rows.begin(), rows.end(),
                          [](const auto& a, const auto& b) { return a.second < b.second; });
  };
  // Scrolled to the end and back, the rows made for the end are reused at the top.
  click(row(0));
  QTest::keyClick(window_, Qt::Key_End);
  QTest::keyClick(window_, Qt::Key_Home);
  auto rows = read();
  ASSERT_FALSE(rows.empty());
  EXPECT_TRUE(inScreenOrder(rows));
  EXPECT_EQ(rows.front().first, "p100.jpg");
  // A removed row is read no more; after Clear, none is.
  QTest::keyClick(window_, Qt::Key_Delete);
  rows = read();
  EXPECT_TRUE(std::none_of(rows.begin(), rows.end(), [](const auto& r) { return r.first == "p100.jpg"; }));
  EXPECT_TRUE(inScreenOrder(rows));
  controller().clearFiles();
  EXPECT_TRUE(read().empty());
}

#ifndef _WIN32
TEST_F(Screens, TheMenuPutsRemoveMetadataIntoGnomeFilesAndThunar) {
  saveSettings({{"locale", "en"}, {"themeMode", "light"}});
  const QByteArray data = QByteArray::fromStdString((root_ / "home-data").string());
  const QByteArray config = QByteArray::fromStdString((root_ / "home-config").string());
  qputenv("XDG_DATA_HOME", data);
  qputenv("XDG_CONFIG_HOME", config);
  start();
  click(item("moreButton"));
  QObject* menu = find("moreMenu");
  ASSERT_TRUE(menu);
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 3000));
  // Before "About", whole (the menu takes its widest entry's width).
  QQuickItem* files = item("addToFilesItem");
  QQuickItem* thunar = item("addToThunarItem");
  QQuickItem* about = item("aboutItem");
  ASSERT_TRUE(files && thunar && about);
  EXPECT_EQ(text(files), q(strings(TolvarLocale::en).windowWords().addToFiles));
  EXPECT_LT(files->y(), about->y());
  EXPECT_LT(thunar->y(), about->y());
  EXPECT_GE(menu->property("width").toReal(), files->implicitWidth());
  click(files);
  QTRY_VERIFY_WITH_TIMEOUT(
      fs::exists(root_ / "home-data" / "nautilus" / "scripts" / "Remove metadata" / "Save clean copies"),
      3000);
  EXPECT_TRUE(
      fs::exists(root_ / "home-data" / "nautilus" / "scripts" / "Remove metadata" / "Replace originals"));
  qunsetenv("XDG_DATA_HOME");
  qunsetenv("XDG_CONFIG_HOME");
}
#endif

}  // namespace
}  // namespace clarvo
