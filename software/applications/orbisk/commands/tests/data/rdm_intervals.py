# Reads cases from stdin, one per line: "devices|kept|placed", each a list of
# "start:length" (devices "start:length:identity"); prints per case the clash
# bits of every device (1 overlap, 2 identical overlap), the runs of channels
# the kept records leave free, and 1 when the placed ranges lie in those runs
# without overlapping each other.
import sys
for line in sys.stdin:
    devs, kept, placed = [[tuple(map(int, x.split(':'))) for x in part.split()] for part in line.rstrip('\n').split('|')]
    bits = [0] * len(devs)
    for i, (s, n, k) in enumerate(devs):
        for j, (t, m, l) in enumerate(devs):
            if i != j and s < t + m and t < s + n:
                bits[i] |= 2 if (s, n, k) == (t, m, l) else 1
    used = set(c for s, n in kept for c in range(s, min(s + n, 512)))
    runs = []
    for c in (c for c in range(512) if c not in used):
        if runs and sum(runs[-1]) == c:
            runs[-1][1] += 1
        else:
            runs.append([c, 1])
    cells = [c for s, n in placed for c in range(s, s + n)]
    ok = len(cells) == len(set(cells)) and all(0 <= c < 512 and c not in used for c in cells)
    print(' '.join(map(str, bits)) + '|' + ' '.join('%d:%d' % tuple(r) for r in runs) + '|' + str(int(ok)))
