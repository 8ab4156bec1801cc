#!/usr/bin/env python3
"""Keeps the browser's built libraries in a cache folder outside the checkout, one
entry per key, so that a fresh clone on a machine that built them once copies them
instead of building them again.

usage: deps_cache.py init ROOT
       deps_cache.py restore ROOT KEY DEST
       deps_cache.py store ROOT KEY SRC [--keep N]

init makes the cache folder (owned by this user, not writable by others) and checks
it. restore copies the entry KEY into the folder DEST (replaced whole), checking every
file against the entry's manifest as it copies: 0 when done, 3 when there is no entry,
4 when the entry is damaged or partial (it is then left for store to replace). store
copies the installed prefix SRC into a new entry: written in a temporary folder, its
manifest last, and renamed into place whole; an entry of the same key already there
and whole is kept (the copy of a clone that built beside us is dropped), a damaged
one is replaced. It then keeps the N most recently used entries (3 unless told) and
removes the rest. The caller holds the cache's lock around store.

The cache folder is outside input: nothing in it is followed through a link, every
name in a manifest stays inside its entry, and sizes are bounded. The absolute path of
the prefix that the libraries were built in (pkg-config files name it) is stored as a
placeholder and written back as DEST's path.
"""
import hashlib
import os
import re
import shutil
import stat
import sys
import time

FORMAT = "planet-idle web deps 1"
PLACEHOLDER = b"@PI_WEB_DEPS_PREFIX@"
MANIFEST = "MANIFEST"
KEY_RE = re.compile(r"^[0-9a-f]{64}$")
MAX_MANIFEST = 4 << 20
MAX_FILES = 20000
MAX_FILE = 512 << 20
MAX_TOTAL = 2 << 30
# a temporary folder left by a store that died is removed after this long
STALE_SECONDS = 6 * 3600


class Damaged(Exception):
    pass


def fail(msg, code=1):
    print("deps_cache.py: " + msg, file=sys.stderr)
    sys.exit(code)


def check_key(key):
    if not KEY_RE.match(key):
        fail("a key is 64 hexadecimal digits, not %r" % key, 2)


def check_root(root):
    """Makes ROOT if missing and refuses one that is a link, another user's, or
    writable by others."""
    os.makedirs(os.path.dirname(os.path.abspath(root)), exist_ok=True)
    try:
        os.mkdir(root, 0o700)
    except FileExistsError:
        pass
    st = os.lstat(root)
    if stat.S_ISLNK(st.st_mode) or not stat.S_ISDIR(st.st_mode):
        fail("the cache %s is not a folder of its own (a link or a file)" % root)
    if st.st_uid != os.getuid():
        fail("the cache %s belongs to another user" % root)
    if st.st_mode & 0o022:
        fail("the cache %s is writable by others" % root)


def open_dir(path):
    return os.open(path, os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW)


def safe_rel(rel):
    parts = rel.split("/")
    if not rel or rel.startswith("/") or any(p in ("", ".", "..") for p in parts):
        raise Damaged("the manifest names %r, outside the entry" % rel)
    if "\0" in rel or "\n" in rel or "\t" in rel:
        raise Damaged("the manifest names an impossible file")
    return parts


def open_beneath(top_fd, rel, flags=os.O_RDONLY):
    """Opens REL below the folder TOP_FD without following any link on the way."""
    parts = safe_rel(rel)
    fd = os.dup(top_fd)
    try:
        for p in parts[:-1]:
            nfd = os.open(p, os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW, dir_fd=fd)
            os.close(fd)
            fd = nfd
        return os.open(parts[-1], flags | os.O_NOFOLLOW, dir_fd=fd)
    finally:
        os.close(fd)


def manifest_text(key, lines):
    body = "%s\nkey %s\n" % (FORMAT, key) + "".join(l + "\n" for l in lines)
    digest = hashlib.sha256(body.encode()).hexdigest()
    return body + "end %d %s\n" % (len(lines), digest)


def read_manifest(entry_fd, key):
    try:
        fd = os.open(MANIFEST, os.O_RDONLY | os.O_NOFOLLOW, dir_fd=entry_fd)
    except FileNotFoundError:
        raise Damaged("it has no manifest (a partial entry)")
    except OSError as e:
        raise Damaged("its manifest cannot be read (%s)" % e.strerror)
    with os.fdopen(fd, "rb") as f:
        if not stat.S_ISREG(os.fstat(f.fileno()).st_mode):
            raise Damaged("its manifest is not a file")
        raw = f.read(MAX_MANIFEST + 1)
    if len(raw) > MAX_MANIFEST:
        raise Damaged("its manifest is too large")
    try:
        text = raw.decode()
    except UnicodeDecodeError:
        raise Damaged("its manifest is not text")
    lines = text.split("\n")
    if len(lines) < 4 or lines[-1] != "" or lines[0] != FORMAT or lines[1] != "key " + key:
        raise Damaged("its manifest is of another format or key")
    end = lines[-2].split(" ")
    entries = lines[2:-2]
    if len(end) != 3 or end[0] != "end" or end[1] != str(len(entries)):
        raise Damaged("its manifest is cut short")
    if manifest_text(key, entries) != text:
        raise Damaged("its manifest does not match its own checksum")
    if len(entries) > MAX_FILES:
        raise Damaged("its manifest lists too many files")
    parsed = []
    for e in entries:
        fields = e.split("\t")
        if fields[0] == "d" and len(fields) == 2:
            safe_rel(fields[1])
        elif fields[0] == "f" and len(fields) == 6 and re.match(r"^[0-9a-f]{64}$", fields[1]) \
                and fields[2].isdigit() and int(fields[2]) <= MAX_FILE \
                and re.match(r"^[0-7]{3}$", fields[3]) and fields[4] in ("0", "1"):
            safe_rel(fields[5])
        else:
            raise Damaged("its manifest has a line of no known kind")
        parsed.append(fields)
    return parsed


def restore(root, key, dest):
    entry = os.path.join(root, key)
    try:
        entry_fd = open_dir(entry)
    except FileNotFoundError:
        return 3
    except OSError:
        print("deps_cache.py: the cache entry %s is not a folder; it is built anew" % entry, file=sys.stderr)
        return 4
    dest = os.path.abspath(dest)
    parent = os.path.dirname(dest)
    os.makedirs(parent, exist_ok=True)
    tmp = os.path.join(parent, ".%s.restore-%d" % (os.path.basename(dest), os.getpid()))
    shutil.rmtree(tmp, ignore_errors=True)
    os.mkdir(tmp)
    try:
        try:
            prefix_fd = os.open("prefix", os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW, dir_fd=entry_fd)
        except OSError:
            raise Damaged("it has no prefix folder")
        try:
            total = 0
            for fields in read_manifest(entry_fd, key):
                out = os.path.join(tmp, fields[-1])
                if fields[0] == "d":
                    os.makedirs(out, exist_ok=True)
                    continue
                _, digest, size, mode, subst, rel = fields
                total += int(size)
                if total > MAX_TOTAL:
                    raise Damaged("it is larger than any entry can be")
                try:
                    fd = open_beneath(prefix_fd, rel)
                except OSError:
                    raise Damaged("%s is missing or not a file" % rel)
                with os.fdopen(fd, "rb") as f:
                    if not stat.S_ISREG(os.fstat(f.fileno()).st_mode):
                        raise Damaged("%s is not a file" % rel)
                    data = f.read(int(size) + 1)
                if len(data) != int(size) or hashlib.sha256(data).hexdigest() != digest:
                    raise Damaged("%s does not match the manifest" % rel)
                if subst == "1":
                    data = data.replace(PLACEHOLDER, dest.encode())
                os.makedirs(os.path.dirname(out), exist_ok=True)
                with open(out, "xb") as f:
                    f.write(data)
                os.chmod(out, int(mode, 8))
        finally:
            os.close(prefix_fd)
    except Damaged as e:
        shutil.rmtree(tmp, ignore_errors=True)
        print("deps_cache.py: the cache entry %s is damaged: %s; it is built anew" % (entry, e), file=sys.stderr)
        return 4
    finally:
        os.close(entry_fd)
    old = os.path.join(parent, ".%s.old-%d" % (os.path.basename(dest), os.getpid()))
    if os.path.lexists(dest):
        os.rename(dest, old)
        shutil.rmtree(old, ignore_errors=True)
    os.rename(tmp, dest)
    # the entry's time says when it was last used: the oldest go first
    now = time.time()
    os.utime(entry, (now, now), follow_symlinks=False)
    return 0


def entry_whole(root, key):
    scratch = os.path.join(root, ".check-%d" % os.getpid())
    try:
        with open(os.devnull, "w") as quiet:
            saved = sys.stderr
            sys.stderr = quiet
            try:
                return restore(root, key, scratch) == 0
            finally:
                sys.stderr = saved
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def store(root, key, src, keep):
    src = os.path.abspath(src)
    tmp = os.path.join(root, ".tmp-%s-%d" % (key, os.getpid()))
    shutil.rmtree(tmp, ignore_errors=True)
    os.mkdir(tmp, 0o700)
    lines = []
    for dirpath, dirnames, filenames in os.walk(src):
        dirnames.sort()
        rel_dir = os.path.relpath(dirpath, src)
        out_dir = os.path.join(tmp, "prefix", rel_dir) if rel_dir != "." else os.path.join(tmp, "prefix")
        os.makedirs(out_dir, exist_ok=True)
        if rel_dir != ".":
            lines.append("d\t" + rel_dir)
        for name in sorted(filenames + [d for d in dirnames if os.path.islink(os.path.join(dirpath, d))]):
            path = os.path.join(dirpath, name)
            rel = os.path.normpath(os.path.join(rel_dir, name))
            if os.path.islink(path) or not os.path.isfile(path):
                fail("%s is not a plain file: the libraries are not cached" % path)
            with open(path, "rb") as f:
                data = f.read()
            subst = "0"
            if src.encode() in data:
                if b"\0" in data:
                    fail("%s names the prefix in binary: the libraries are not cached" % path)
                data = data.replace(src.encode(), PLACEHOLDER)
                subst = "1"
            with open(os.path.join(out_dir, name), "xb") as f:
                f.write(data)
            mode = "%03o" % (stat.S_IMODE(os.stat(path).st_mode) & 0o755)
            lines.append("\t".join(("f", hashlib.sha256(data).hexdigest(), str(len(data)), mode, subst, rel)))
        dirnames[:] = [d for d in dirnames if not os.path.islink(os.path.join(dirpath, d))]
    with open(os.path.join(tmp, MANIFEST), "x", encoding="utf-8") as f:
        f.write(manifest_text(key, lines))
        f.flush()
        os.fsync(f.fileno())
    entry = os.path.join(root, key)
    if os.path.lexists(entry):
        if entry_whole(root, key):
            # built beside us and whole: ours is dropped
            shutil.rmtree(tmp)
            prune(root, keep, key)
            return 0
        trash = os.path.join(root, ".trash-%s-%d" % (key, os.getpid()))
        os.rename(entry, trash)
        if os.path.isdir(trash) and not os.path.islink(trash):
            shutil.rmtree(trash, ignore_errors=True)
        else:
            os.unlink(trash)
    os.rename(tmp, entry)
    prune(root, keep, key)
    return 0


def prune(root, keep, current):
    entries = []
    now = time.time()
    for name in os.listdir(root):
        path = os.path.join(root, name)
        st = os.lstat(path)
        if name.startswith((".tmp-", ".trash-", ".check-")) and now - st.st_mtime > STALE_SECONDS:
            remove(path, st)
        elif KEY_RE.match(name) and name != current:
            entries.append((st.st_mtime, name, st))
    entries.sort(reverse=True)
    for _, name, st in entries[max(keep - 1, 0):]:
        remove(os.path.join(root, name), st)


def remove(path, st):
    if stat.S_ISDIR(st.st_mode):
        shutil.rmtree(path, ignore_errors=True)
    else:
        os.unlink(path)


def main(argv):
    if len(argv) < 3:
        fail(__doc__.strip(), 2)
    cmd, root = argv[1], argv[2]
    if cmd == "init" and len(argv) == 3:
        check_root(root)
        return 0
    if cmd == "restore" and len(argv) == 5:
        check_key(argv[3])
        check_root(root)
        return restore(root, argv[3], argv[4])
    if cmd == "store" and len(argv) in (5, 7):
        check_key(argv[3])
        check_root(root)
        keep = 3
        if len(argv) == 7:
            if argv[5] != "--keep" or not argv[6].isdigit() or not 1 <= int(argv[6]) <= 100:
                fail("--keep takes a number from 1 to 100", 2)
            keep = int(argv[6])
        return store(root, argv[3], argv[4], keep)
    fail(__doc__.strip(), 2)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
