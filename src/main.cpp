#include "game/shell/ApplicationMain.h"

int main(int argc, char** argv) { return game::ApplicationMain::main(argc, argv); }
