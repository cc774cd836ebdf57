// What a program asks of the system as it starts: its arguments as UTF-8, standard output that
// writes bytes as they are, and the folder that holds the program itself.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The command line as UTF-8 texts (on Windows from the wide command line, not the ANSI code page
// that argv is in), and the argv that points at them.
struct ProgramArguments {
  ProgramArguments(int argc, char** argv);
  int Count() const { return static_cast<int>(pointers.size()) - 1; }
  char** Values() { return pointers.data(); }
  std::vector<std::string> texts;
  std::vector<char*> pointers;

 private:
  void PointAtTexts() {
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
  }
};

// Standard output and error write bytes as they are (no "\n" made "\r\n", so a printed game
// definition is the file itself); on Windows a program without a console of its own writes to
// the console it was started from, if any.
void PrepareStandardStreams();

// The folder of the running program, or an empty path when the system does not tell.
std::filesystem::path ProgramFolder();
