/*
 * Hands the process's arguments to RunOrvelan and returns its exit code.
 */
#include "app/uInit.h"

int main(int argc, char** argv) {
    return RunOrvelan(argc, argv);
}
