// The NAMES window of a crowded channel; registered into
// bench_moderation_lists.
