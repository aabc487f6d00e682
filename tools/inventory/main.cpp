// Prints the README's tables of limits from the game's inventory of outside
// inputs, or, given a README, writes them into it between their markers:
//
//   inventory_tables              every table, each under its name
//   inventory_tables README.md    README.md with its tables printed afresh
//   inventory_tables --today      the rows whose readers do not bound
//                                 everything yet, and what is left
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "game/shell/InputInventory.h"

int main(int argc, char** argv) {
  if (argc == 1) {
    for (const char* name : game::inventoryTableNames())
      std::cout << "<!-- inventory: " << name << " -->\n" << game::inventoryTable(name) << "\n";
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "--today") {
    for (const game::InputRow& row : game::inputInventory())
      if (!row.today.empty()) std::cout << "- " << row.input << ": " << row.today << " (" << row.sources << ")\n";
    return 0;
  }
  if (argc != 2) {
    std::cerr << "usage: inventory_tables [README.md | --today]\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "inventory_tables: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  const std::string before = text.str();
  const std::string after = game::withInventoryTables(before);
  if (after == before) return 0;
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << after;
  if (!out.flush()) {
    std::cerr << "inventory_tables: cannot write " << argv[1] << "\n";
    return 1;
  }
  std::cout << "inventory_tables: " << argv[1] << " updated\n";
  return 0;
}
