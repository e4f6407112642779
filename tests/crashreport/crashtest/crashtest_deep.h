#pragma once

namespace CrashTest {

// A document of 1,000 nested brackets read by a recursive-descent reader (two functions calling each other, about
// a thousand frames deep) whose depth guard throws at a nesting of 500; nobody catches the exception.
void DeepThrow();

// A pool of 32 std::threads fed from a queue; one task reads 2,000,000 nested brackets with a recursive function and
// overflows its worker's stack. The other workers wait for tasks; with so many threads the report runs past 50,000
// bytes, the built-in cap of the report file.
void PoolOverflow();

} // namespace CrashTest
