#!/usr/bin/env python3
"""Writes the random spread orders that given settings must give, computed
here from the steps alone: a 32-bit Mersenne Twister with its standard
initialisation, then the shuffle of every entry but the last.

Each line of expectations.txt is "order_<total>_<seed>_<steps>_<group>", a
tab, and the order as comma-separated entries ("unchanged" when the order is
left as it was).

    python3 write_spread_orders.py <output folder>
"""

import math
import os
import sys

MASK = 0xFFFFFFFF


class MersenneTwister:
    def __init__(self, seed):
        self.mt = [seed & MASK]
        for i in range(1, 624):
            prev = self.mt[-1]
            self.mt.append((1812433253 * (prev ^ (prev >> 30)) + i) & MASK)
        self.index = 624

    def next(self):
        if self.index >= 624:
            for i in range(624):
                y = (self.mt[i] & 0x80000000) | (self.mt[(i + 1) % 624] & 0x7FFFFFFF)
                self.mt[i] = self.mt[(i + 397) % 624] ^ (y >> 1) ^ (0x9908B0DF if y & 1 else 0)
            self.index = 0
        y = self.mt[self.index]
        self.index += 1
        y ^= y >> 11
        y ^= (y << 7) & 0x9D2C5680
        y ^= (y << 15) & 0xEFC60000
        y ^= y >> 18
        return y


def shuffle(entries, generator):
    for i in range(1, len(entries)):
        while True:
            w = generator.next()
            if w // (i + 1) < MASK // (i + 1) or MASK % (i + 1) == i:
                break
        j = w % (i + 1)
        if j != i:
            entries[i], entries[j] = entries[j], entries[i]


def spread_order(total, seed, steps, group):
    m = steps if steps >= 2 else math.ceil(total / group)
    if m == 0:
        return None
    order = list(range(m))
    head = order[:-1]
    shuffle(head, MersenneTwister(seed))
    return head + order[-1:]


CASES = [
    (6, 7, 1, 1), (10, 1234, 0, 1), (10, 1234, 1, 1), (5, 99, 0, 1), (1, 5, 0, 1), (0, 5, 0, 1),
    (10, 0, 0, 3), (20, 4294967295, 4, 1), (700, 42, 0, 1), (10, 31337, 0, 2),
]


def main():
    folder = sys.argv[1]
    with open(os.path.join(folder, "expectations.txt"), "w") as out:
        for total, seed, steps, group in CASES:
            order = spread_order(total, seed, steps, group)
            text = "unchanged" if order is None else ",".join(str(e) for e in order)
            out.write("order_%d_%d_%d_%d\t%s\n" % (total, seed, steps, group, text))


if __name__ == "__main__":
    main()
