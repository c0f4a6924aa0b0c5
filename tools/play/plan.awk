# Plans a run through a level for tools/play-level.sh: the shortest way from the start to the win
# line that passes no crate and no pit, as straight runs between corners, and before each run a
# shot at each enemy in sight from its start (within a lamp's reach), as a person sees one
# standing down a corridor; enemies out of sight that the run brings near are shot at down the
# corridor ahead.
#   awk -f plan.awk MAP LEVEL_FILE
# Prints one action a line:
#   face H V     turn the view to the heading H (radians, 0 along +z, pi/2 along +x) and pitch V
#   watch X Z N  look towards (X, Z) for the N enemies the run ahead brings near, shooting them
#   run X Z B    sprint to (X, Z); B = 1: a wall lies just beyond, run on into it
# The map's cells are 8 x 8: column c spans x 8c-8 .. 8c, row r spans z 8r+4 .. 8r+12, the
# columns moved `west` further west by a "west N" line (a maze larger than level 1).
function cx(c) { return 8 * (c - west) - 4 }
function down(x) { return x >= 0 || x == int(x) ? int(x) : int(x) - 1 }
function cz(r) { return 8 * r + 8 }
function cell(c, r) { return (r < 0 || r >= rows || c < 0 || c >= cols) ? "#" : substr(map[r], c + 1, 1) }
function open(c, r, k) { k = cell(c, r); return k != "#" && k != "~" }
# Where the way crosses a cell: its middle, or beside the crate that stands in it (the level
# generator puts a crate against a wall of its cell if there is one, else in the middle).
function through(c, r) {
    tx = cx(c); tz = cz(r)
    if (cell(c, r) != "C") return
    if (cell(c, r - 1) == "#") tz += 1.5
    else if (cell(c, r + 1) == "#") tz -= 1.5
    else if (cell(c - 1, r) == "#") tx += 1.5
    else if (cell(c + 1, r) == "#") tx -= 1.5
    else { tx += 2.7 * sidex; tz += 2.7 * sidez } # in the middle of an open cell: pass it to one side
}
# A crate as the level generator builds it: against the first wall of its cell (above, below,
# left, right) or in the middle, 2, 2.5 or 3 units across.
function crateAt(c, r) {
    crx = cx(c); crz = cz(r); shift = 4 - 1.7
    if (cell(c, r - 1) == "#") crz -= shift
    else if (cell(c, r + 1) == "#") crz += shift
    else if (cell(c - 1, r) == "#") crx -= shift
    else if (cell(c + 1, r) == "#") crx += shift
    half = (2 + 0.5 * ((c * 7 + r * 3) % 3)) / 2
}
# True when no wall and no crate stands on the straight line between two points.
function inSight(ax, az, bx, bz,    steps, j, px, pz, c, r) {
    steps = int(sqrt((bx - ax) ^ 2 + (bz - az) ^ 2) / 0.1) + 1
    for (j = 0; j <= steps; j++) {
        px = ax + (bx - ax) * j / steps; pz = az + (bz - az) * j / steps
        c = down((px + 8) / 8) + west; r = int((pz - 4) / 8)
        if (cell(c, r) == "#") return 0
        if (cell(c, r) == "C") { crateAt(c, r); if ((px - crx) ^ 2 < half ^ 2 && (pz - crz) ^ 2 < half ^ 2) return 0 }
    }
    return 1
}
FNR == 1 { file++; sightRange = 36 }
file == 1 && /^[#.PCE~FX]+$/ { map[rows++] = $0; cols = length($0); next }
file == 1 && $1 == "west" { west = $2; next }
file == 2 { level[nlevel++] = $1 }
END {
    # Enemies from the level file: "enemycount N enemypos x y z ...".
    for (i = 0; i < nlevel; i++) if (level[i] == "enemycount") { ne = level[i + 1]; first = i + 3 }
    for (e = 0; e < ne; e++) { ex[e] = level[first + 3 * e]; ez[e] = level[first + 3 * e + 2] }
    for (r = 0; r < rows; r++) for (c = 0; c < cols; c++) if (cell(c, r) == "P") { sc = c; sr = r }
    # Breadth-first search to the first cell whose centre lies beyond the win line.
    head = 0; tail = 0; qc[tail] = sc; qr[tail++] = sr; seen[sc, sr] = 1; goal = ""
    split("1 0 -1 0 0 1 0 -1", step, " ")
    while (head < tail && goal == "") {
        c = qc[head]; r = qr[head++]
        if (cx(c) > 243) { goal = c SUBSEP r; break }
        for (k = 1; k <= 8; k += 2) {
            nc = c + step[k]; nr = r + step[k + 1]
            if (!open(nc, nr) || ((nc, nr) in seen)) continue
            seen[nc, nr] = 1; from[nc, nr] = c SUBSEP r
            qc[tail] = nc; qr[tail++] = nr
        }
    }
    if (goal == "") { print "no way to the win line" > "/dev/stderr"; exit 1 }
    n = 0
    for (at = goal; at != ""; at = (at in from) ? from[at] : "") { split(at, p, SUBSEP); pc[n] = p[1]; pr[n++] = p[2] }
    # The points the way passes, from the start to the goal; then only those where it turns.
    for (i = n - 1; i >= 0; i--) {
        sidex = 0; sidez = 0
        if (i > 0 && i < n - 1) {
            # Across the way, towards where it goes on.
            if (pc[i + 1] == pc[i - 1]) sidex = (pc[i] == pc[i + 1]) ? 1 : 0
            else sidez = 1
        }
        through(pc[i], pr[i]); wx[n - 1 - i] = tx; wz[n - 1 - i] = tz
    }
    m = 0; kx[m] = wx[0]; kz[m++] = wz[0]
    for (i = 1; i < n - 1; i++) {
        ax = wx[i] - kx[m - 1]; az = wz[i] - kz[m - 1]; bx = wx[i + 1] - wx[i]; bz = wz[i + 1] - wz[i]
        cross = ax * bz - az * bx; if (cross < 0) cross = -cross
        if (cross > 1e-6) { kx[m] = wx[i]; kz[m] = wz[i]; kcell[m] = pc[n - 1 - i] SUBSEP pr[n - 1 - i]; kin[m] = (wx[i] == cx(pc[n-1-i]) && wz[i] == cz(pr[n-1-i])); m++ }
    }
    kx[m] = wx[n - 1]; kz[m++] = wz[n - 1]
    sx = kx[0]; sz = kz[0] # where the player stands at the start of each run
    for (i = 1; i < m; i++) {
        x0 = kx[i - 1]; z0 = kz[i - 1]; x1 = kx[i]; z1 = kz[i]
        if (i == m - 1) x1 += 4 # well over the line
        dx = x1 - x0; dz = z1 - z0; len = sqrt(dx * dx + dz * dz); ux = dx / len; uz = dz / len
        # The enemies in sight from here, nearest first: a shot at each before it comes.
        while (1) {
            pick = -1
            for (e = 0; e < ne; e++) {
                if (e in shot) continue
                d = sqrt((ex[e] - sx) ^ 2 + (ez[e] - sz) ^ 2)
                if (d <= sightRange && inSight(sx, sz, ex[e], ez[e]) && (pick < 0 || d < best)) { pick = e; best = d }
            }
            if (pick < 0) break
            shot[pick] = 1
            print "fire", ex[pick], ez[pick], 1
        }
        # Enemies that this run brings within chasing range from out of sight come at the player
        # along the corridor ahead: as many shots straight down it, before running. One in sight
        # from the run's end comes straight along that sight line, and is shot from there.
        ns = 0
        for (e = 0; e < ne; e++) {
            if ((e in shot) || inSight(x1, z1, ex[e], ez[e])) continue
            along = (ex[e] - x0) * ux + (ez[e] - z0) * uz
            if (along < 0) along = 0
            if (along > len) along = len
            px = x0 + along * ux - ex[e]; pz = z0 + along * uz - ez[e]
            if (px * px + pz * pz < 25 * 25) { shot[e] = 1; ns++ }
        }
        if (ns > 0) print "fire", x1, z1, (ns > 2 ? 2 : ns)
        # A corner with a wall beyond: the run goes straight along the corridor into that wall,
        # which stops the player where the plan says, whatever the timing of keys.
        beyond = 0
        if (i < m - 1 && kin[i]) {
            split(kcell[i], q, SUBSEP)
            ax = (dx * dx > dz * dz) ? (dx > 0 ? 1 : -1) : 0; az = ax ? 0 : (dz > 0 ? 1 : -1)
            beyond = cell(q[1] + ax, q[2] + az) == "#"
        }
        if (beyond) {
            if (ax) z1 = z0; else x1 = x0
            kx[i] = x1; kz[i] = z1
        }
        print "run", x1, z1, beyond ? 1 : 0
        # Into the wall beyond, the player stops a capsule's radius short of it.
        sx = x1 + (beyond ? 3 * ax : 0); sz = z1 + (beyond ? 3 * az : 0)
    }
}