# Finds an enemy in the middle of the screen for tools/play-level.sh, as a player's eye would:
# reads ImageMagick's text listing of the middle of the screen, sampled to a quarter, and finds
# the pixels of the enemies' green skin (green well above red and blue: walls and crates are red
# or brown, the floor grey). Prints "N X Y": how many skin pixels the biggest patch has and,
# in screen pixels, a point on it to aim at (its fullest row, so that the gap between the body
# and the head is not the aim), or "0 0 0" when no enemy is in sight.
#   awk -v left=L -v top=T -v scale=S -f seek.awk    (the middle's place on the screen, the sampling)
BEGIN { FS = "[ ,:()]+" }
/^#/ { next }
{
    x = $1; y = $2; r = $3; g = $4; b = $5
    if (g >= 30 && r < 0.8 * g && b < 0.85 * g) { hit[x, y] = 1; block[int(x / 8), int(y / 8)]++ }
}
END {
    best = 0
    for (k in block) if (block[k] > best) { best = block[k]; split(k, at, SUBSEP); bx = at[1]; by = at[2] }
    if (best < 6) { print "0 0 0"; exit }
    # The patch: skin pixels within 16 sample pixels of the fullest 8 x 8 block.
    n = 0
    for (k in hit) {
        split(k, p, SUBSEP)
        if (p[1] < bx * 8 - 16 || p[1] > bx * 8 + 24 || p[2] < by * 8 - 16 || p[2] > by * 8 + 24) continue
        n++; row[int(p[2] / 2)]++; rowx[int(p[2] / 2)] += p[1]
    }
    full = -1
    for (k in row) if (full < 0 || row[k] > row[full]) full = k
    printf "%d %d %d\n", n, left + scale * (rowx[full] / row[full] + 0.5), top + scale * (2 * full + 1)
}
