// One window per desktop session: the hand-over message, the lock and the private folder, with the listener.
#include "single_instance.hpp"

#include <future>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace clarvo::instance {
namespace {

TEST(InstanceMessage, PathsSurviveTheTripAndOnlyACompleteMessageDecodes) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"/home/ann/a.jpg"},
      {"/p/with space.jpg", "/p/line\nbreak.png", "/p/caf\xC3\xA9.jpg", "/p/not-utf8-\xFF.jpg"},
  };
  for (const auto& paths : cases) {
    const std::string message = encodePaths(paths);
    EXPECT_EQ(decodePaths(message), paths);
    // Cut anywhere before its end, it is still on its way.
    for (std::size_t cut = 0; cut < message.size(); ++cut) EXPECT_FALSE(decodePaths(message.substr(0, cut)));
  }
  // An empty path cannot be sent: it would end the message early.
  EXPECT_EQ(decodePaths(encodePaths({"", "/a.jpg"})), (std::vector<std::string>{"/a.jpg"}));
}

class InstanceClaim : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(runtime_.isValid());
    ::chmod(runtime_.path().toLocal8Bit().constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
  }
  std::string folder() const { return runtime_.path().toStdString() + "/clarvo"; }
  QTemporaryDir runtime_;
};

TEST_F(InstanceClaim, TheFirstListensAndALaterStartHandsOverItsPaths) {
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);

  ASSERT_EQ(claim({}), Role::primary);
  EXPECT_EQ(primarySocket(), folder() + "/instance-" + sessionKey() + ".socket");
  struct stat info {};
  ASSERT_EQ(::stat(folder().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  InstanceServer server;
  QSignalSpy received(&server, &InstanceServer::pathsReceived);
  ASSERT_TRUE(server.listen(primarySocket()));
  const std::vector<std::string> paths = {"/photos/a.jpg", "/photos/album"};
  // The lock is held by this process, so the claim below is a later start's.
  auto later = std::async(std::launch::async, [&] { return claim(paths, std::chrono::milliseconds(2000)); });
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return later.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000));
  EXPECT_EQ(later.get(), Role::handedOver);
  ASSERT_EQ(received.count(), 1);
  EXPECT_EQ(received.at(0).at(0).value<std::vector<std::string>>(), paths);
}

/// Sets the session's variables for one scope, and restores them after.
class SessionEnvironment {
 public:
  SessionEnvironment(const char* wayland, const char* display, const char* bus) {
    set("WAYLAND_DISPLAY", wayland);
    set("DISPLAY", display);
    set("DBUS_SESSION_BUS_ADDRESS", bus);
  }
  ~SessionEnvironment() {
    for (const auto& [name, value] : saved_) value ? qputenv(name, *value) : qunsetenv(name);
  }

 private:
  void set(const char* name, const char* value) {
    saved_.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    value ? qputenv(name, value) : qunsetenv(name);
  }
  std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};

TEST_F(InstanceClaim, EachDisplayIsItsOwnSessionAndOneDisplaySharesOne) {
  struct Case {
    const char* wayland;
    const char* display;
    const char* bus;
  };
  const auto key = [](const Case& c) {
    SessionEnvironment env(c.wayland, c.display, c.bus);
    return sessionKey();
  };
  const Case x0{nullptr, ":0", "unix:path=/run/user/1000/bus"};
  // The same X server by another screen, or with another bus: the same session.
  EXPECT_EQ(key(x0), key({nullptr, ":0.0", "unix:path=/run/user/1000/bus"}));
  EXPECT_EQ(key(x0), key({nullptr, ":0", "unix:abstract=/tmp/dbus-x"}));
  // Another X server, a Wayland display, another Wayland display, only a bus: each its own.
  const std::vector<std::string> distinct = {key(x0),
                                             key({nullptr, ":1", "unix:path=/run/user/1000/bus"}),
                                             key({"wayland-0", ":0", nullptr}),
                                             key({"wayland-1", ":0", nullptr}),
                                             key({nullptr, nullptr, "unix:path=/run/user/1000/bus"}),
                                             key({nullptr, nullptr, nullptr})};
  for (std::size_t i = 0; i < distinct.size(); ++i)
    for (std::size_t j = i + 1; j < distinct.size(); ++j)
      EXPECT_NE(distinct[i], distinct[j]) << i << " " << j;

  // Without XDG_RUNTIME_DIR the folder is shared by all displays; the lock is not: both start.
  // (Displays named after this process: the shared folder may hold other runs' locks.)
  qunsetenv("XDG_RUNTIME_DIR");
  const std::string one = ":" + std::to_string(::getpid()) + "1",
                    two = ":" + std::to_string(::getpid()) + "2";
  {
    SessionEnvironment first(nullptr, one.c_str(), nullptr);
    ASSERT_EQ(claim({}), Role::primary);
  }
  SessionEnvironment second(nullptr, two.c_str(), nullptr);
  EXPECT_EQ(claim({"/a.jpg"}, std::chrono::milliseconds(300)), Role::primary);
}

TEST_F(InstanceClaim, ALockHolderThatNeverListensIsWaitedForThenGivenUp) {
  ASSERT_EQ(claim({}), Role::primary);
  // Nobody listens: a later start waits a while, then opens a window of its own.
  EXPECT_EQ(claim({"/a.jpg"}, std::chrono::milliseconds(300)), Role::alone);
}

TEST_F(InstanceClaim, AFolderOthersCanEnterIsNotUsed) {
  ASSERT_EQ(::mkdir(folder().c_str(), 0755), 0);
  EXPECT_FALSE(privateFolder());
  EXPECT_EQ(claim({"/a.jpg"}), Role::alone);
  // Nor a link to a private folder elsewhere.
  ::rmdir(folder().c_str());
  const std::string elsewhere = runtime_.path().toStdString() + "/elsewhere";
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
  ASSERT_EQ(::symlink(elsewhere.c_str(), folder().c_str()), 0);
  EXPECT_FALSE(privateFolder());
}

}  // namespace
}  // namespace clarvo::instance
