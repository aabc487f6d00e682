/*
 * Checks how the font registry finds, shares, counts and refuses fonts, using real font files on
 * disk. A fixture builds a temporary asset root whose file names differ from the fonts inside
 * them, so a test can tell a registered family, an asset id and a font's own name apart. The
 * registry, the asset root and the log sink are process-wide state, which is why setup and
 * teardown save and restore them. The later tests reach the registry through text fields, where a
 * missing font shows up as a fallback width and a log line.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "TextTestFonts.h"
#include "platform/assets/Assets.h"
#include "platform/core/HeldBytes.h"
#include "platform/text/FontRegistry.h"
#include "platform/text/TextField.h"

namespace {

namespace fs = std::filesystem;
using kit::FontRegistry;
using texttest::TextTest;

// An asset root holding copies of the test fonts under game-like ids.
class FontAssets : public TextTest {
 protected:
  void SetUp() override {
    // The base runs first: it clears the registry and starts recording the log, so the steps below
    // begin from a known state.
    TextTest::SetUp();
    oldRoot_ = kit::Assets::root();
    // The process id keeps test processes that run at the same time out of each other's folders.
    root_ = fs::temp_directory_path() / ("font-assets-" + std::to_string(::getpid()));
    fs::create_directories(root_ / "assets/fonts");
    // Overwriting lets a folder left behind by an aborted run with the same process id be reused;
    // without it copy_file would throw on the existing file.
    fs::copy_file(texttest::kMono, root_ / "assets/fonts/vcr.ttf", fs::copy_options::overwrite_existing);
    fs::copy_file(texttest::kSans, root_ / "assets/fonts/pixel.ttf", fs::copy_options::overwrite_existing);
    // The unnamed stream is destroyed at the end of the statement, so the text is flushed and the
    // file closed before a test reads it.
    std::ofstream(root_ / "assets/fonts/broken.ttf") << "not a font";
    kit::Assets::setRoot(root_);
  }
  void TearDown() override {
    // The old root goes back before the folder is deleted, so the assets do not point at a removed
    // directory.
    kit::Assets::setRoot(oldRoot_);
    fs::remove_all(root_);
    TextTest::TearDown();
  }

 private:
  fs::path root_, oldRoot_;
};

TEST_F(FontAssets, AFileRegisteredUnderAFamilyAnswersToThatFamilyAndItsAssetId) {
  auto vcr = FontRegistry::registerFont("assets/fonts/vcr.ttf", "VCR OSD Mono");
  ASSERT_TRUE(vcr);
  EXPECT_EQ(vcr->fontName(), "VCR OSD Mono");
  // The file is a copy of the DejaVu mono font, so this name comes from the file's contents, while
  // fontName() gives the family passed at registration.
  EXPECT_EQ(vcr->internalName(), "DejaVu Sans Mono");  // kept apart, never used as a name
  EXPECT_TRUE(FontRegistry::exists("assets/fonts/vcr.ttf"));
  EXPECT_EQ(FontRegistry::getFont("assets/fonts/vcr.ttf"), vcr);
  EXPECT_EQ(FontRegistry::findFamily("VCR OSD Mono"), vcr);
  EXPECT_EQ(FontRegistry::findFamily("DejaVu Sans Mono"), nullptr);
  EXPECT_EQ(FontRegistry::findFamily("vcr osd mono"), nullptr);  // names are exact
  EXPECT_EQ(FontRegistry::resolve("VCR OSD Mono"), vcr);
  EXPECT_EQ(FontRegistry::resolve("assets/fonts/vcr.ttf"), vcr);
  EXPECT_TRUE(logLines.empty());
}

TEST_F(FontAssets, AnUnregisteredFontAssetLoadsUnderItsOwnName) {
  EXPECT_TRUE(FontRegistry::exists("assets/fonts/pixel.ttf"));
  auto f = FontRegistry::getFont("assets/fonts/pixel.ttf");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->fontName(), "DejaVu Sans");
  // Comparing pointers, not names, shows that the second call hands out the same font object.
  EXPECT_EQ(FontRegistry::getFont("assets/fonts/pixel.ttf"), f);  // loaded once
  EXPECT_FALSE(FontRegistry::exists("assets/fonts/none.ttf"));
  EXPECT_FALSE(FontRegistry::exists("manifest/default.json"));
  EXPECT_EQ(FontRegistry::getFont("assets/fonts/none.ttf"), nullptr);
}

// A font found by its asset id is the file of the root it was read under:
// under another root the id finds that root's file, and a root that holds
// none finds nothing. Registered families stay what they were.
TEST_F(FontAssets, AFontAssetIdFindsTheFileOfTheCurrentRoot) {
  auto vcr = FontRegistry::registerFont("assets/fonts/vcr.ttf", "VCR OSD Mono");
  ASSERT_TRUE(vcr);
  auto sans = FontRegistry::getFont("assets/fonts/pixel.ttf");
  ASSERT_TRUE(sans);
  ASSERT_EQ(sans->internalName(), "DejaVu Sans");
  // Taken after both fonts are loaded, so a later increase can be put down to the change of root.
  const uint64_t generation = FontRegistry::generation();

  const fs::path here = kit::Assets::root();
  // The suffix makes this a sibling of the fixture's folder, not a child, so TearDown's remove_all
  // does not reach it.
  const fs::path other = here.string() + "-other";
  // Deletes the second root when the test body ends, also when an ASSERT returns early. The
  // error_code overload is used because an exception leaving a destructor would end the process.
  struct Removed {
    fs::path folder;
    ~Removed() {
      std::error_code ec;
      fs::remove_all(folder, ec);
    }
  } removed{other};
  fs::create_directories(other / "assets/fonts");
  // The same id holds the sans font under the first root and the mono font here, so the internal
  // name tells which root was read.
  fs::copy_file(texttest::kMono, other / "assets/fonts/pixel.ttf");
  kit::Assets::setRoot(other);
  EXPECT_GT(FontRegistry::generation(), generation) << "laid-out text looks its fonts up again";
  auto mono = FontRegistry::getFont("assets/fonts/pixel.ttf");
  ASSERT_TRUE(mono);
  EXPECT_EQ(mono->internalName(), "DejaVu Sans Mono");
  EXPECT_FALSE(FontRegistry::exists("assets/fonts/vcr.ttf")) << "no such file under this root";
  EXPECT_EQ(FontRegistry::getFont("assets/fonts/vcr.ttf"), nullptr);
  EXPECT_EQ(FontRegistry::findFamily("VCR OSD Mono"), vcr);

  kit::Assets::setRoot(here);
  // Going back must give the sans font again; a result kept by id alone would still return the
  // mono font here.
  EXPECT_EQ(FontRegistry::getFont("assets/fonts/pixel.ttf")->internalName(), "DejaVu Sans");
  EXPECT_TRUE(FontRegistry::exists("assets/fonts/vcr.ttf"));
}

TEST_F(TextTest, FontFilesAreCountedWhileTheyAreHeld) {
  // The fixture's fonts let go first: a file that something holds is not
  // read again.
  kit::FontRegistry::clear();
  // The fixture holds its own shared pointers, so clearing the registry is not enough to release
  // the two fonts.
  mono.reset();
  sans.reset();
  // Later counts are taken relative to this one, so bytes already held elsewhere do not matter.
  const int64_t before = kit::HeldBytes::get(kit::Held::Fonts);
  auto font = kit::FontRegistry::registerFile(texttest::kSans, "Sans again");
  ASSERT_TRUE(font);
  const int64_t fileBytes = int64_t(std::filesystem::file_size(texttest::kSans));
  EXPECT_EQ(kit::HeldBytes::get(kit::Held::Fonts) - before, fileBytes);
  // The same file under another name is the same font, held once.
  EXPECT_EQ(kit::FontRegistry::registerFile(texttest::kSans, "Sans once more"), font);
  // The second registration adds a name and leaves the first one working.
  EXPECT_EQ(kit::FontRegistry::findFamily("Sans again"), font);
  EXPECT_EQ(kit::HeldBytes::get(kit::Held::Fonts) - before, fileBytes);
  kit::FontRegistry::clear();
  EXPECT_GT(kit::HeldBytes::get(kit::Held::Fonts), before);  // still in use here
  // With the registry cleared, this is the last reference; dropping it must return the count
  // exactly to its starting value.
  font.reset();
  EXPECT_EQ(kit::HeldBytes::get(kit::Held::Fonts), before);
}

TEST_F(FontAssets, FilesThatAreNoFontsAreRefusedWithOneLine) {
  EXPECT_EQ(FontRegistry::registerFont("assets/fonts/broken.ttf", "Broken"), nullptr);
  EXPECT_EQ(FontRegistry::registerFont("assets/fonts/missing.ttf", "Missing"), nullptr);
  EXPECT_EQ(FontRegistry::registerFont("../outside.ttf", "Outside"), nullptr);
  // Stops the test before logLines is indexed below. The indexes follow the order of the calls
  // above.
  ASSERT_GE(logLines.size(), 3u);
  EXPECT_NE(logLines[0].find("broken.ttf"), std::string::npos);
  EXPECT_NE(logLines[1].find("missing.ttf"), std::string::npos);
  EXPECT_EQ(FontRegistry::findFamily("Broken"), nullptr);
}

TEST_F(TextTest, AMissingFontFallsBackToTheDefaultFamilyWithOneLogLine) {
  kit::TextField field;
  field.set_autoSize(kit::TextFieldAutoSize::LEFT);
  field.set_defaultTextFormat(kit::TextFormat{.size = 20});
  field.set_text("abc");
  double defaultWidth = field.textWidth();

  // Only the font is set, so the size stays 20 and the width can be compared directly with the one
  // measured before.
  field.setTextFormat(kit::TextFormat{.font = "No Such Font"});
  EXPECT_EQ(field.textWidth(), defaultWidth);  // drawn with the default font
  ASSERT_EQ(logLines.size(), 1u);
  EXPECT_NE(logLines[0].find("No Such Font"), std::string::npos);
  EXPECT_NE(logLines[0].find(texttest::kDefaultFamily), std::string::npos);

  // Later layouts and other fields do not report the same name again.
  field.set_text("abcd");
  kit::TextField other;
  other.setTextFormat(kit::TextFormat{.font = "No Such Font"});
  other.set_text("x");
  other.setTextFormat(kit::TextFormat{.font = "No Such Font"});
  EXPECT_GT(other.textWidth(), 0);
  // The count covers both fields, so the name is remembered across fields and not per field.
  EXPECT_EQ(logLines.size(), 1u);
}

TEST_F(TextTest, TheDefaultFontIsTheDefaultFamilyOrElseTheFirstRegistered) {
  EXPECT_EQ(FontRegistry::defaultFont(), mono);
  FontRegistry::setDefaultFamily("Sans");
  EXPECT_EQ(FontRegistry::defaultFont(), sans);
  FontRegistry::setDefaultFamily("Not Registered");
  // The fixture registers mono before sans, so mono is the first registered font.
  EXPECT_EQ(FontRegistry::defaultFont(), mono);
  FontRegistry::clear();
  // The fixture still holds both fonts here; the default is looked up among registered fonts, not
  // living ones.
  EXPECT_EQ(FontRegistry::defaultFont(), nullptr);

  // With no font at all, text measures nothing, draws nothing, and says why once.
  kit::TextField field;
  field.set_text("abc");
  EXPECT_EQ(field.textWidth(), 0);
  EXPECT_EQ(field.numLines(), 1);
  // The log has been recorded since SetUp, so this single line also shows that the unknown default
  // family above was not reported.
  EXPECT_EQ(logLines.size(), 1u);
}

}  // namespace
