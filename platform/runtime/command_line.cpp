/*
 * Keeps the process's argument text, split into words, and answers COMMAND look-ups on it.
 * setCommandLine builds the text, either from argv with each argument quoted or as given. store
 * then splits and case-folds it and swaps all four fields of one static CommandLine under an
 * exclusive lock, and COMMAND reads them under a shared lock. A look-up answers the whole text, a
 * word by number (0 is the program path), a word starting with a "/" prefix, or the value after a
 * named word's "=".
 */
#include "platform/runtime/command_line.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <system_error>
#include <vector>

#include "platform/runtime/case_fold.h"

namespace runtime {
namespace {

struct CommandLine {
  std::string argumentText;
  std::vector<std::string> words;
  std::vector<std::string> foldedWords;  // the words with their letter case folded
  std::string programPath;
};

std::shared_mutex& commandLineLock() {
  static std::shared_mutex lock;
  return lock;
}

// Prefers /proc/self/exe; without it, argv0 made absolute and normalized, argv0 as written if that
// fails, or empty for a null or empty argv0.
std::string programPathFrom(const char* argv0) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) return path.string();
  if (argv0 == nullptr || *argv0 == '\0') return {};
  path = std::filesystem::absolute(argv0, error);
  return error ? std::string(argv0) : path.lexically_normal().string();
}

CommandLine& commandLine() {
  static CommandLine line{{}, {}, {}, programPathFrom(nullptr)};
  return line;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isSeparator(char c) { return isBlank(c) || c == ','; }

// Cuts the argument text into words by the rules described in the header.
std::vector<std::string> splitWords(std::string_view text) {
  // Blanks and commas end a word outside quotes. In a quoted part "" is one quote and a lone quote
  // ends it, so "" alone still gives an empty word. A "/" inside an unquoted word starts a new
  // word: a/b,"x,y" gives a, /b and x,y.
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  const auto endWord = [&] {
    if (inWord) words.push_back(word);
    word.clear();
    inWord = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c != '"') {
        word += c;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        word += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (isSeparator(c)) {
      endWord();
    } else if (c == '"') {
      inWord = true;
      quoted = true;
    } else {
      if (c == '/' && inWord) endWord();
      word += c;
      inWord = true;
    }
  }
  endWord();
  return words;
}

// One argument written so that splitWords reads it back as one word.
std::string quoteArgument(std::string_view argument) {
  // An empty argument is quoted so it is not lost; inner quotes are doubled, so say "hi" becomes
  // "say ""hi""".
  const bool needsQuotes =
      argument.empty() || std::any_of(argument.begin(), argument.end(),
                                      [](char c) { return isSeparator(c) || c == '"'; });
  if (!needsQuotes) return std::string(argument);
  std::string result = "\"";
  for (const char c : argument) {
    result += c;
    if (c == '"') result += '"';
  }
  result += '"';
  return result;
}

void store(std::string argumentText, std::string programPath) {
  // The splitting and folding run before the lock is taken, so readers wait only for the moves.
  std::vector<std::string> words = splitWords(argumentText);
  std::vector<std::string> foldedWords;
  for (const std::string& word : words) foldedWords.push_back(foldCase(word));
  std::unique_lock guard(commandLineLock());
  CommandLine& line = commandLine();
  line.argumentText = std::move(argumentText);
  line.words = std::move(words);
  line.foldedWords = std::move(foldedWords);
  line.programPath = std::move(programPath);
}

bool isNumber(std::string_view name) {
  return !name.empty() &&
         std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string wordAt(const CommandLine& line, std::string_view digits) {
  std::size_t n = 0;
  for (const char c : digits) {
    // Stops once the number passes the word count, so long digit runs cannot overflow: with two
    // words, "10" stops at 10 and answers empty.
    n = n * 10 + static_cast<std::size_t>(c - '0');
    if (n > line.words.size()) return {};
  }
  return n == 0 ? line.programPath : line.words[n - 1];
}

}  // namespace

void setCommandLine(int argc, char** argv) {
  std::string argumentText;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) argumentText += ' ';
    argumentText += quoteArgument(argv[i]);
  }
  store(std::move(argumentText), programPathFrom(argc > 0 ? argv[0] : nullptr));
}

void setCommandLine(std::string_view argumentText) {
  store(std::string(argumentText), programPathFrom(nullptr));
}

std::string COMMAND(std::string_view name) {
  std::shared_lock guard(commandLineLock());
  const CommandLine& line = commandLine();
  if (name.empty()) return line.argumentText;
  if (isNumber(name)) return wordAt(line, name);
  if (line.words.empty()) return {};
  const std::string folded = foldCase(name);
  // Answers the first word whose folded text begins with the folded name, without its first
  // character: "/out" on /OUTPUT=x answers OUTPUT=x.
  if (name.front() == '/') {
    for (std::size_t i = 0; i < line.words.size(); ++i) {
      if (line.foldedWords[i].starts_with(folded)) return line.words[i].substr(1);
    }
    return {};
  }
  // A word with no "=" never matches; only the text before the first "=" is compared.
  for (const std::string& word : line.words) {
    const std::size_t equals = word.find('=');
    if (equals != std::string::npos && foldCase(word.substr(0, equals)) == folded) {
      return word.substr(equals + 1);
    }
  }
  return {};
}

}  // namespace runtime
