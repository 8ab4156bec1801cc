#!/usr/bin/env python3
"""The rules of the cache of the browser's built libraries (deps_cache.sh and
deps_cache.py), driven as web.sh drives them, with a stand-in build that installs a
small prefix and counts its runs: a whole entry is copied and not built again, a
damaged or partial one is never used and is built anew, a changed key builds anew,
the oldest entries go, two clones building at once build once, and nothing is
followed through a link planted in the cache.

usage: test_deps_cache.py   (run by ctest)
"""
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
# no byte-code beside the sources in the checkout
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
import deps_cache  # noqa: E402

KEY_A = "a" * 64
KEY_B = "b" * 64
KEY_C = "c" * 64

# The stand-in build: a pkg-config file naming the prefix, a binary library, a
# script that must stay runnable and an empty folder, as the real prefix has; each
# run adds a line to the count file. BUILD_TAG marks which build made the files.
FAKE_BUILD = r'''
fake_build() {
  echo run >>"$COUNT"
  [ -z "${BUILD_SLEEP:-}" ] || sleep "$BUILD_SLEEP"
  mkdir -p "$PREFIX/lib/pkgconfig" "$PREFIX/bin" "$PREFIX/share/empty"
  printf 'prefix=%s\nlibdir=%s/lib\nbuilt=%s\n' "$PREFIX" "$PREFIX" "$BUILD_TAG" >"$PREFIX/lib/pkgconfig/fake.pc"
  printf 'lib\0\1\2%s' "$BUILD_TAG" >"$PREFIX/lib/libfake.a"
  printf '#!/bin/sh\necho fake\n' >"$PREFIX/bin/fake-config"
  chmod 755 "$PREFIX/bin/fake-config"
}
'''


class CacheTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="deps-cache-test-")
        self.root = os.path.join(self.tmp, "home", ".cache", "planet-idle", "web-deps")
        self.count = os.path.join(self.tmp, "count")
        self.clones = 0

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def new_prefix(self):
        self.clones += 1
        return os.path.join(self.tmp, "clone%d" % self.clones, "build-web", "deps", "prefix")

    def start(self, key, prefix, tag="first", keep=3, root=None, sleep=""):
        script = (FAKE_BUILD + 'set -euo pipefail\nsource "$TOOL"\n'
                  'deps_cached "$ROOT" "$KEY" "$KEEP" "$PREFIX" fake_build\n')
        env = dict(os.environ, TOOL=os.path.join(HERE, "deps_cache.sh"), ROOT=root or self.root,
                   KEY=key, KEEP=str(keep), PREFIX=prefix, COUNT=self.count, BUILD_TAG=tag,
                   BUILD_SLEEP=sleep)
        return subprocess.Popen(["bash", "-c", script], env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True)

    def use(self, key, prefix=None, **kw):
        """Runs one clone's step; returns its prefix and what it printed."""
        prefix = prefix or self.new_prefix()
        p = self.start(key, prefix, **kw)
        out, _ = p.communicate(timeout=120)
        self.assertEqual(p.returncode, 0, out)
        return prefix, out

    def builds(self):
        if not os.path.exists(self.count):
            return 0
        with open(self.count) as f:
            return len(f.read().split())

    def entry(self, key):
        return os.path.join(self.root, key)

    def assert_prefix(self, prefix, tag):
        with open(os.path.join(prefix, "lib/pkgconfig/fake.pc")) as f:
            self.assertEqual(f.read(), "prefix=%s\nlibdir=%s/lib\nbuilt=%s\n" % (prefix, prefix, tag))
        with open(os.path.join(prefix, "lib/libfake.a"), "rb") as f:
            self.assertEqual(f.read(), b"lib\0\1\2" + tag.encode())
        self.assertTrue(os.access(os.path.join(prefix, "bin/fake-config"), os.X_OK))
        self.assertTrue(os.path.isdir(os.path.join(prefix, "share/empty")))

    def test_a_second_clone_copies_the_entry_without_building(self):
        first, _ = self.use(KEY_A)
        self.assertEqual(self.builds(), 1)
        self.assertTrue(os.path.isfile(os.path.join(self.entry(KEY_A), "MANIFEST")))
        second, out = self.use(KEY_A)
        self.assertEqual(self.builds(), 1, out)
        self.assertIn("come from", out)
        # each clone's pkg-config file names its own prefix
        self.assert_prefix(first, "first")
        self.assert_prefix(second, "first")
        # a run in a clone that has the key's libraries touches nothing
        shutil.rmtree(self.root)
        self.use(KEY_A, prefix=second)
        self.assertEqual(self.builds(), 1)

    def damage(self, how, prefix_dir, manifest):
        pc = os.path.join(prefix_dir, "lib/pkgconfig/fake.pc")
        lib = os.path.join(prefix_dir, "lib/libfake.a")
        if how == "a byte changed":
            with open(lib, "r+b") as f:
                f.seek(1)
                f.write(b"X")
        elif how == "a file missing":
            os.unlink(lib)
        elif how == "a file cut short":
            with open(pc, "r+b") as f:
                f.truncate(5)
        elif how == "a file replaced by a link to the same bytes outside":
            outside = os.path.join(self.tmp, "outside.a")
            shutil.copy(lib, outside)
            os.unlink(lib)
            os.symlink(outside, lib)
        elif how == "a folder replaced by a link":
            outside = os.path.join(self.tmp, "outside-lib")
            shutil.copytree(os.path.join(prefix_dir, "lib"), outside)
            shutil.rmtree(os.path.join(prefix_dir, "lib"))
            os.symlink(outside, os.path.join(prefix_dir, "lib"))
        elif how == "no manifest (a partial entry)":
            os.unlink(manifest)
        elif how == "the manifest's last file line removed":
            with open(manifest) as f:
                lines = f.read().split("\n")
            last_file = max(i for i, l in enumerate(lines) if l.startswith("f\t"))
            del lines[last_file]
            with open(manifest, "w") as f:
                f.write("\n".join(lines))
        elif how == "the manifest cut before its end line":
            with open(manifest) as f:
                lines = f.read().split("\n")
            with open(manifest, "w") as f:
                f.write("\n".join(lines[:-2]) + "\n")
        elif how == "a sealed manifest naming a file outside the entry":
            # three folders up from the entry's prefix: beside the cache folder
            outside = os.path.join(os.path.dirname(self.root), "secret")
            with open(outside, "wb") as f:
                f.write(b"secret")
            digest = hashlib.sha256(b"secret").hexdigest()
            lines = ["f\t%s\t6\t644\t0\t../../../secret" % digest]
            with open(manifest, "w") as f:
                f.write(deps_cache.manifest_text(KEY_A, lines))
        elif how == "a file changed and its manifest line with it":
            with open(lib, "wb") as f:
                f.write(b"planted")
            with open(manifest) as f:
                text = f.read()
            lines = [l for l in text.split("\n") if l.endswith("\tlib/libfake.a")]
            fields = lines[0].split("\t")
            fields[1], fields[2] = hashlib.sha256(b"planted").hexdigest(), "7"
            with open(manifest, "w") as f:
                f.write(text.replace(lines[0], "\t".join(fields)))
        elif how == "the manifest a link to a good one":
            good = os.path.join(self.tmp, "good-manifest")
            shutil.move(manifest, good)
            os.symlink(good, manifest)
        else:
            raise AssertionError(how)

    def test_a_damaged_or_partial_entry_is_never_used_and_is_built_anew(self):
        cases = ["a byte changed", "a file missing", "a file cut short",
                 "a file replaced by a link to the same bytes outside", "a folder replaced by a link",
                 "no manifest (a partial entry)", "the manifest's last file line removed",
                 "the manifest cut before its end line",
                 "a sealed manifest naming a file outside the entry",
                 "a file changed and its manifest line with it", "the manifest a link to a good one"]
        for how in cases:
            with self.subTest(how):
                shutil.rmtree(self.root, ignore_errors=True)
                os.path.exists(self.count) and os.unlink(self.count)
                self.use(KEY_A, tag="first")
                entry = self.entry(KEY_A)
                self.damage(how, os.path.join(entry, "prefix"), os.path.join(entry, "MANIFEST"))
                prefix, out = self.use(KEY_A, tag="again")
                self.assertEqual(self.builds(), 2, out)
                self.assert_prefix(prefix, "again")
                self.assertFalse(os.path.islink(os.path.join(prefix, "lib")))
                # nothing was written beside the clone's build folder
                self.assertEqual(sorted(os.listdir(os.path.dirname(os.path.dirname(os.path.dirname(prefix))))),
                                 ["build-web"])
                # the entry was replaced by the new build, and is whole
                later, out = self.use(KEY_A, tag="never")
                self.assertEqual(self.builds(), 2, out)
                self.assert_prefix(later, "again")

    def test_an_entry_still_being_written_is_not_used(self):
        self.use(KEY_A)
        # a store that died before its rename leaves a whole copy under another name
        os.rename(self.entry(KEY_A), os.path.join(self.root, ".tmp-%s-12345" % KEY_A))
        prefix, out = self.use(KEY_A, tag="again")
        self.assertEqual(self.builds(), 2, out)
        self.assert_prefix(prefix, "again")

    def test_a_changed_key_builds_anew_and_the_oldest_entries_go(self):
        self.use(KEY_A, tag="a")
        prefix_b, out = self.use(KEY_B, tag="b", keep=2)
        self.assertEqual(self.builds(), 2, out)
        self.assert_prefix(prefix_b, "b")
        # A used again is younger than B: C's build drops B, the least recently used
        os.utime(self.entry(KEY_A), (1, 1))
        os.utime(self.entry(KEY_B), (2, 2))
        self.use(KEY_A, keep=2)
        self.assertEqual(self.builds(), 2)
        self.use(KEY_C, tag="c", keep=2)
        self.assertEqual(self.builds(), 3)
        self.assertEqual(sorted(n for n in os.listdir(self.root) if not n.startswith(".")), [KEY_A, KEY_C])
        # a clone whose prefix holds another key's libraries takes the new key's
        prefix, _ = self.use(KEY_A, tag="a")
        self.use(KEY_C, prefix=prefix, keep=2)
        self.assert_prefix(prefix, "c")
        self.assertEqual(self.builds(), 3)

    def test_two_clones_building_at_once_build_once(self):
        # the build takes a while, so the second clone comes while the first builds
        prefixes = [self.new_prefix(), self.new_prefix()]
        runs = [self.start(KEY_A, p, tag="first", sleep="1") for p in prefixes]
        for p in runs:
            out, _ = p.communicate(timeout=120)
            self.assertEqual(p.returncode, 0, out)
        self.assertEqual(self.builds(), 1)
        for p in prefixes:
            self.assert_prefix(p, "first")

    def test_a_cache_folder_that_is_a_link_or_open_to_others_is_refused(self):
        elsewhere = os.path.join(self.tmp, "elsewhere")
        os.makedirs(elsewhere, 0o700)
        os.makedirs(os.path.dirname(self.root))
        os.symlink(elsewhere, self.root)
        p = self.start(KEY_A, self.new_prefix())
        out, _ = p.communicate(timeout=120)
        self.assertNotEqual(p.returncode, 0, out)
        self.assertIn("not a folder of its own", out)
        self.assertEqual(os.listdir(elsewhere), [])
        os.unlink(self.root)
        os.mkdir(self.root)
        os.chmod(self.root, 0o777)
        p = self.start(KEY_A, self.new_prefix())
        out, _ = p.communicate(timeout=120)
        self.assertNotEqual(p.returncode, 0, out)
        self.assertIn("writable by others", out)

    def test_no_cache_builds_in_the_clone_only(self):
        prefix, _ = self.use(KEY_A, root="off")
        self.assert_prefix(prefix, "first")
        self.use(KEY_A, prefix=prefix, root="off")
        self.assertEqual(self.builds(), 1)
        self.assertFalse(os.path.exists(self.root))


if __name__ == "__main__":
    unittest.main()
