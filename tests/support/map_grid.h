// Test support: the grid of a map as a map file holds it: 20 codes a line, 12 lines, each line
// ended, `code(column, row)` giving each cell.
#pragma once

#include <functional>
#include <string>

inline std::string MapGridText(const std::function<int(int column, int row)>& code,
                               const std::string& separator = ",") {
  std::string grid;
  for (int row = 0; row < 12; ++row) {
    for (int column = 0; column < 20; ++column)
      grid += std::to_string(code(column, row)) + (column < 19 ? separator : "\n");
  }
  return grid;
}

// Every cell the same code.
inline std::string MapGridText(int code, const std::string& separator = ",") {
  return MapGridText([code](int, int) { return code; }, separator);
}
