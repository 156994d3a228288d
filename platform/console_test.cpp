#include "platform/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <cstdlib>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/utf16-win32.h"
#include "tests/temp_dir.h"
#endif

typedef std::vector<std::string> Words;

#ifndef _WIN32
// Elsewhere standard output is never a console window: bytes as they are.
TEST(ConsoleTest, NoConsoleWindowOutsideWindows) { EXPECT_FALSE(writeToConsoleWindow("x\r\n")); }

TEST(CommandLineWordsTest, ArgvAsItIs) {
  char program[] = "./xml2gdt";
  char geraete[] = "Ger\xC3\xA4te";
  char folder[] = "C:\\cfg dir\"";
  char* argv[] = {program, geraete, folder, nullptr};
  EXPECT_EQ(Words({"./xml2gdt", "Ger\xC3\xA4te", "C:\\cfg dir\""}), commandLineWords(3, argv));
  char* withNull[] = {program, nullptr};
  EXPECT_EQ(Words({"./xml2gdt", ""}), commandLineWords(2, withNull));
}
#endif

#ifdef _WIN32
// Each line as UTF-8 when it is valid UTF-8, else as windows-1252: the
// keratometry table's degree sign as the byte 0xB0, an umlaut path in UTF-8.
TEST(ConsoleTest, EachLineAsUtf8OrWindows1252) {
  struct Case {
    std::string bytes;
    std::wstring shown;
  } cases[] = {
      {"Axis\t180\t\xB0\r\n", L"Axis\t180\t\u00B0\r\n"},
      {"XML folder \"C:\\Ger\xC3\xA4te\": readable\r\n",
       L"XML folder \"C:\\Ger\u00E4te\": readable\r\n"},
      {"Ger\xE4te \x80 \x9C\r\n", L"Ger\u00E4te \u20AC \u0153\r\n"},
      // A line of each kind: each is read on its own.
      {"\xC2\xB0\n\xB0\n\xC2\xB0", L"\u00B0\n\u00B0\n\u00B0"},
      {"plain\r\n", L"plain\r\n"},
      {"", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.shown, consoleTextOf(c.bytes)) << c.bytes;
}

namespace {

/// Set only for the child that the test below starts: the file it writes
/// its command-line words to.
const char kWordsFileVariable[] = "XML2GDT_TEST_WORDS_FILE";

/// In that child nothing else runs: before any test it writes its words,
/// one a line, and ends.
[[maybe_unused]] const bool kIsChild = [] {
  const char* file = std::getenv(kWordsFileVariable);
  if (!file) return false;
  std::string text;
  for (const std::string& word : commandLineWords(0, nullptr)) text += word + "\n";
  std::_Exit(writeNewFile(file, text) == WriteOutcome::kWritten ? 0 : 1);
}();

}  // namespace

TEST(CommandLineWordsTest, ReadAsUnicodeAndATrailingQuoteKept) {
  TempDir dir;
  const std::string wordsFile = joinPath(dir.path(), "words.txt");
  std::wstring self(32768, L'\0');
  self.resize(GetModuleFileNameW(NULL, &self[0], static_cast<DWORD>(self.size())));
  // A word beyond the ANSI code page, then a folder as a practice system
  // passes it: quoted, its trailing backslash escaping the closing quote.
  std::wstring commandLine = L"\"" + self + L"\" Ger\u00e4te\u0416 \"C:\\cfg dir\\\"";
  ASSERT_TRUE(SetEnvironmentVariableA(kWordsFileVariable, wordsFile.c_str()));
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION child = {};
  const BOOL started =
      CreateProcessW(NULL, &commandLine[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &child);
  SetEnvironmentVariableA(kWordsFileVariable, NULL);
  ASSERT_TRUE(started);
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD exitCode = 1;
  GetExitCodeProcess(child.hProcess, &exitCode);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  EXPECT_EQ(0u, exitCode);
  EXPECT_EQ(Words({runningProgramPath(), "Ger\xC3\xA4te\xD0\x96", "C:\\cfg dir\""}),
            splitTextLines(readWhole(wordsFile)));
}
#endif
