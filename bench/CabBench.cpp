// Filled in with its engine.
