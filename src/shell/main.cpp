// Placeholder: replaced by the engine's start-up and console loop.
int main() { return 0; }
