#include "shell/console.h"

int main(int argc, char **argv) { engineMain(argc, argv); }
