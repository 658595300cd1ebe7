// Placeholder: replaced by the perft tool.
int main() { return 0; }
