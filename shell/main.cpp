// quorl: the form-based database manager for the text terminal.
// Entry point; start-up and the main loop live in shell/.
int main() { return 0; }
