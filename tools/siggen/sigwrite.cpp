// (writers: filled in with the generators)
