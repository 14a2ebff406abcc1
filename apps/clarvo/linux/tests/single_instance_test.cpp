// One window per user: the hand-over message, the lock and the private folder, with the listener.
#include "single_instance.hpp"

#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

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
  EXPECT_EQ(primarySocket(), folder() + "/instance.socket");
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
