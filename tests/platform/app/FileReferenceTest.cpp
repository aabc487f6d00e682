#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <atomic>
#include <thread>

#include "platform/app/FileReference.h"
#include "platform/core/MainThread.h"
#include "support/RealTime.h"
#include "support/ScopedEnv.h"

namespace kit {
namespace {

namespace fs = std::filesystem;

struct FileReferenceTest : ::testing::Test {
  fs::path folder, oldFolder;
  FileReference::Picker oldPicker;
  std::vector<std::string> events;
  std::string errorText;

  void SetUp() override {
    folder = fs::temp_directory_path() / ("file-reference-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    oldFolder = fs::current_path();
    fs::current_path(folder);
    oldPicker = FileReference::setPicker(&FileReference::pickInWorkingFolder);
  }
  void TearDown() override {
    FileReference::setPicker(oldPicker);
    fs::current_path(oldFolder);
    fs::remove_all(folder);
  }
  std::shared_ptr<FileReference> listened() {
    auto file = std::make_shared<FileReference>();
    for (const char* type : {FileReference::COMPLETE, FileReference::CANCEL, IOErrorEvent::IO_ERROR})
      file->addEventListener(type, [this](Event& e) {
        events.push_back(e.type);
        if (auto* io = dynamic_cast<IOErrorEvent*>(&e)) errorText = io->text;
      });
    return file;
  }
  // Runs the frame loop's posted work until the outcome is in.
  void waitForOutcome(const FileReference& file) {
    ASSERT_TRUE(support::waitUntil([&] { return !file.busy(); }, [] { runMainThreadTasks(); }))
        << "the save never ended";
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(FileReferenceTest, WithoutADialogTheFileGoesIntoTheWorkingFolder) {
  auto file = listened();
  file->save("{\"song\": {}}", "quarry clash-hard.json");
  EXPECT_TRUE(events.empty()) << "the outcome arrives on a later frame";
  waitForOutcome(*file);
  EXPECT_EQ(events, std::vector<std::string>{"complete"});
  EXPECT_EQ(read(folder / "quarry clash-hard.json"), "{\"song\": {}}");
  EXPECT_EQ(fs::path(file->name()).filename(), "quarry clash-hard.json");
}

TEST_F(FileReferenceTest, WithoutADialogTheFileGoesWhereAPlayerKeepsDocuments) {
  struct Case {
    const char* what;
    const char* documentsVar;  // relative to the test's folder; null for unset
    bool homeHasDocuments;
    const char* expected;  // relative to the test's folder
  };
  const Case cases[] = {
      {"the documents folder named by XDG_DOCUMENTS_DIR", "docs", true, "docs/a.json"},
      {"the home folder's Documents", nullptr, true, "home/Documents/a.json"},
      {"the home folder without Documents", nullptr, false, "home/a.json"},
  };
  test::ScopedEnv home("HOME", (folder / "home").c_str()), documents("XDG_DOCUMENTS_DIR", nullptr);
  for (const auto& c : cases) {
    fs::remove_all(folder / "home");
    fs::create_directories(folder / (c.homeHasDocuments ? "home/Documents" : "home"));
    documents.set(c.documentsVar ? (folder / c.documentsVar).c_str() : nullptr);
    const FileReference::Choice choice = FileReference::pickInDocuments("../a.json");
    EXPECT_EQ(choice.path, (folder / c.expected).string()) << c.what;
    EXPECT_FALSE(choice.chosenByPlayer) << c.what;
  }
  // The file reference tells that nobody picked the place.
  auto file = listened();
  file->save("x", "b.json");
  waitForOutcome(*file);
  EXPECT_FALSE(file->chosenByPlayer());
}

TEST_F(FileReferenceTest, TheDialogProgramPicksThePlaceWhenADisplayIsThere) {
  // A stand-in for the dialog program: it records its arguments and answers
  // as the case asks (a path, a cancel, or a failure to show itself).
  fs::create_directories(folder / "bin");
  const fs::path program = folder / "bin" / "zenity";
  const fs::path args = folder / "args.txt";
  {
    std::ofstream script(program);
    script << "#!/bin/sh\necho \"$@\" > '" << args.string() << "'\n"
           << "case \"$ANSWER\" in picked) echo '" << (folder / "picked.json").string()
           << "' ;; cancel) exit 1 ;; *) exit 3 ;; esac\n";
  }
  fs::permissions(program, fs::perms::owner_all);
  const std::string path = (folder / "bin").string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
  test::ScopedEnv pathVar("PATH", path.c_str()), display("DISPLAY", ":99"), driver("SDL_VIDEODRIVER", nullptr),
      answer("ANSWER", nullptr), home("HOME", folder.c_str()), documents("XDG_DOCUMENTS_DIR", nullptr);

  answer.set("picked");
  FileReference::Choice picked = FileReference::pickDefault("../song-hard.json");
  EXPECT_EQ(picked.outcome, FileReference::Choice::Outcome::Picked);
  EXPECT_EQ(picked.path, (folder / "picked.json").string());
  EXPECT_TRUE(picked.chosenByPlayer);
  EXPECT_NE(read(args).find("--save"), std::string::npos);
  EXPECT_NE(read(args).find("--filename=song-hard.json"), std::string::npos) << read(args);

  answer.set("cancel");
  EXPECT_EQ(FileReference::pickDefault("a.json").outcome, FileReference::Choice::Outcome::Cancelled);

  // A dialog that cannot show itself leaves the file where a player finds it.
  answer.set("broken");
  FileReference::Choice fallback = FileReference::pickDefault("a.json");
  EXPECT_EQ(fallback.outcome, FileReference::Choice::Outcome::Picked);
  EXPECT_EQ(fallback.path, (folder / "a.json").string());
  EXPECT_FALSE(fallback.chosenByPlayer);
}

TEST_F(FileReferenceTest, AProposedNameCannotLeadOutOfTheFolder) {
  struct Case {
    const char* proposed;
    const char* plain;
  };
  const Case cases[] = {{"../../evil.json", "evil.json"}, {"a\\b.json", "a_b.json"}, {"..", "untitled"},
                        {"", "untitled"},                 {"x\ny.json", "x_y.json"}, {"/etc/passwd", "passwd"}};
  for (const auto& c : cases) EXPECT_EQ(FileReference::plainFileName(c.proposed), c.plain) << c.proposed;
  auto file = listened();
  file->save("x", "../escaped.json");
  waitForOutcome(*file);
  EXPECT_TRUE(fs::exists(folder / "escaped.json"));
  EXPECT_FALSE(fs::exists(folder.parent_path() / "escaped.json"));
}

// A long name is cut as the game's own are: short enough that a number can
// still make it new, the extension and every character whole, two names
// that share the part kept still apart.
TEST_F(FileReferenceTest, LongNamesAreCutAndStayApart) {
  const std::string fits = std::string(195, 'f') + ".json";  // 200 bytes
  EXPECT_EQ(FileReference::plainFileName(fits), fits);
  const std::string shared(300, 's');
  std::string letters;  // 150 two-byte letters
  for (int i = 0; i < 150; ++i) letters += "\xC3\xA9";
  const std::vector<std::string> longNames = {"f" + fits, shared + "-one.json", shared + "-two.json",
                                              "../" + shared + "-one.json.json", letters + ".json"};
  std::set<std::string> plain;
  for (const std::string& name : longNames) {
    const std::string cut = FileReference::plainFileName(name);
    SCOPED_TRACE(cut);
    EXPECT_LE(cut.size(), 200u);
    EXPECT_EQ(cut.substr(cut.size() - 5), ".json");
    const size_t mark = cut.rfind('~');
    ASSERT_NE(mark, std::string::npos);
    EXPECT_NE(static_cast<unsigned char>(cut[mark - 1]), 0xC3) << "a letter cut in two";
    plain.insert(cut);
  }
  EXPECT_EQ(plain.size(), longNames.size());

  auto file = listened();
  file->save("x", shared + ".json");
  waitForOutcome(*file);
  EXPECT_EQ(events, std::vector<std::string>{"complete"});
  EXPECT_EQ(read(file->name()), "x");
  EXPECT_EQ(fs::path(file->name()).filename(), FileReference::plainFileName(shared + ".json"));
}

// Without a dialog nobody was asked whether a file may be replaced, so none
// is: the new one takes a name of its own, which the reference gives. The
// dialog asks, and a file replaced there keeps the mode its owner gave it.
TEST_F(FileReferenceTest, OnlyTheDialogReplacesAFile) {
  std::ofstream(folder / "chart.json") << "the author's";
  fs::permissions(folder / "chart.json", fs::perms(0640));
  for (const char* expected : {"chart-2.json", "chart-3.json"}) {
    auto file = listened();
    file->save(expected, "chart.json");
    waitForOutcome(*file);
    EXPECT_EQ(fs::path(file->name()).filename(), expected);
    EXPECT_EQ(read(folder / expected), expected);
  }
  EXPECT_EQ(read(folder / "chart.json"), "the author's");

  const fs::path picked = folder / "chart.json";
  FileReference::setPicker([picked](const std::string&) {
    return FileReference::Choice{FileReference::Choice::Outcome::Picked, picked.string(), ""};
  });
  auto file = listened();
  file->save("replaced", "chart.json");
  waitForOutcome(*file);
  EXPECT_EQ(file->name(), picked.string());
  EXPECT_EQ(read(picked), "replaced");
  EXPECT_EQ(fs::status(picked).permissions(), fs::perms(0640));
}

TEST_F(FileReferenceTest, CancelAndFailureAreTheirOwnEvents) {
  FileReference::setPicker([](const std::string&) { return FileReference::Choice{}; });
  auto cancelled = listened();
  cancelled->save("x", "a.json");
  waitForOutcome(*cancelled);
  EXPECT_EQ(events, std::vector<std::string>{"cancel"});

  // A place that cannot be written is a failure, never a completion.
  events.clear();
  fs::create_directories(folder / "locked");
  fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  const bool root = ::geteuid() == 0;
  const std::string target = root ? "/proc/no-such/chart.json" : (folder / "locked" / "chart.json").string();
  FileReference::setPicker([target](const std::string&) {
    return FileReference::Choice{FileReference::Choice::Outcome::Picked, target, ""};
  });
  auto failed = listened();
  failed->save("x", "chart.json");
  waitForOutcome(*failed);
  EXPECT_EQ(events, std::vector<std::string>{"ioError"});
  EXPECT_NE(errorText.find("chart.json"), std::string::npos) << errorText;
  fs::permissions(folder / "locked", fs::perms::owner_all);
}

TEST_F(FileReferenceTest, AReferenceDroppedBeforeTheOutcomeHearsNothing) {
  std::atomic<bool> release{false};
  FileReference::setPicker([&](const std::string& name) {
    while (!release) std::this_thread::yield();
    return FileReference::pickInWorkingFolder(name);
  });
  auto file = listened();
  file->save("late", "late.json");
  file.reset();
  release = true;
  // The saving thread's last act is to post the outcome; once the frame
  // loop has run it (for no one), the thread is done with this test's picker
  // and `release`.
  int ran = 0;
  EXPECT_TRUE(support::waitUntil([&] { return ran > 0; }, [&] { ran = runMainThreadTasks(); }))
      << "the outcome was never posted";
  EXPECT_TRUE(fs::exists(folder / "late.json"));
  EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace kit
