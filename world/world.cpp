namespace brennic { int world_anchor = 0; }
