// Replaced by the ROOT-file reader.
