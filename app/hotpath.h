#pragma once

// KV_HOT_PATH marks the functions a channel runs for every request it
// answers: the compiler puts them together in the program's image. A slave
// polled every few milliseconds finds its code gone from the caches and the
// address translations between requests, and code spread over a few dozen
// pages costs more in misses than in instructions; together, it fills a few.
#if defined(__GNUC__)
#define KV_HOT_PATH __attribute__((hot))
#else
#define KV_HOT_PATH
#endif
