// quorvel_k: the batch-scanning program. It takes no arguments.
#include "program/start_routine.h"

int main() { return quorvel_k::RunProgram(); }
