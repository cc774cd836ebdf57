// The cells of the engine's texts, as layout.h gives them. Nothing else belongs in this file: a
// test links a table of its own instead of it (tests/moved_cell).
#include "present/layout.h"

const TextCells kTextCells{};
