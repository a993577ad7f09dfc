#!/usr/bin/python3
"""The drafting commands of velora on the sample drawings, judged by ezdxf: each command edits a
copy through the real host, and the saved drawing must read in ezdxf with the expected texts and
positions while every other entity is unchanged, field by field.

usage: drafting_ezdxf_check.py VELORA SOURCE_DIR OUT_DIR   (exit 77: ezdxf missing, skipped)
"""
import math
import os
import shlex
import shutil
import subprocess
import sys

try:
    import ezdxf
except ImportError:
    print("ezdxf is not installed; skipped")
    sys.exit(77)

VELORA, SOURCE, OUT = sys.argv[1], sys.argv[2], sys.argv[3]
SAMPLE_GBK = os.path.join(SOURCE, "examples", "frames_r2000_gbk.dxf")
SAMPLE_UTF8 = os.path.join(SOURCE, "examples", "frames_r2018_utf8.dxf")
PROFILE = os.path.join(SOURCE, "examples", "velora_tidy.ini")
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


def same(a, b):
    if isinstance(a, float) or isinstance(b, float):
        return math.isclose(float(a), float(b), rel_tol=1e-12, abs_tol=1e-9)
    if hasattr(a, "__iter__") and not isinstance(a, str):
        a, b = list(a), list(b)
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    return a == b


def content(e):
    return e.text if e.dxftype() == "MTEXT" else e.dxf.text


def fields(e):
    out = dict(e.dxf.all_existing_dxf_attribs())
    if e.dxftype() == "MTEXT":
        out["text"] = e.text
    if e.dxftype() == "INSERT":
        out["attribs"] = [sorted(a.dxf.all_existing_dxf_attribs().items()) for a in e.attribs]
    return out


def entities(doc):
    return {e.dxf.handle: e for e in doc.modelspace()}


def unchanged(before, after, skip, what):
    """Every entity of `before` not in `skip` is in `after` with every field equal."""
    for handle, e in before.items():
        if handle in skip:
            continue
        other = after.get(handle)
        if other is None:
            check(False, "%s: entity %s lost" % (what, handle))
            continue
        a, b = fields(e), fields(other)
        for key in set(a) | set(b):
            if key not in a or key not in b or not same(a[key], b[key]):
                check(False, "%s: %s %s field %s changed: %r -> %r" % (
                    what, e.dxftype(), handle, key, a.get(key), b.get(key)))
                break


def velora(*args, script=None, expect=0):
    cmd = [VELORA] + list(args)
    if script is not None:
        path = os.path.join(OUT, "answers_%d.txt" % len(os.listdir(OUT)))
        with open(path, "w", encoding="utf-8") as f:
            f.write(script)
        cmd[2:2] = ["--input", path]
    run = subprocess.run(cmd, capture_output=True, text=True, stdin=subprocess.DEVNULL)
    check(run.returncode == expect, "%s exited %d, not %d: %s" % (
        " ".join(args[:1]), run.returncode, expect, run.stderr))
    return run


def test_number():
    out = os.path.join(OUT, "numbered.dxf")
    run = velora("number", "--fixed", "A-", "-o", out, SAMPLE_UTF8,
                 script="select all\ninteger 1\n")
    before, after = entities(ezdxf.readfile(SAMPLE_UTF8)), entities(ezdxf.readfile(out))
    texts = [h for h, e in before.items() if e.dxftype() in ("TEXT", "MTEXT")]
    got = sorted(content(after[h]) for h in texts)
    want = sorted("A-%d" % i for i in range(1, len(texts) + 1))
    check(got == want, "number: texts %r" % got[:5])
    check("renumbered %d texts" % len(texts) in run.stdout, "number: report %r" % run.stdout)
    unchanged(before, after, set(texts), "number")
    for h in texts:  # only the content changed
        a, b = fields(before[h]), fields(after[h])
        a.pop("text"), b.pop("text")
        check(all(same(a[k], b.get(k)) for k in a), "number: %s moved or restyled" % h)


def test_align_and_distribute():
    doc = ezdxf.readfile(SAMPLE_GBK)
    before = entities(doc)
    lines = [h for h, e in before.items() if e.dxftype() == "LINE"][:3]
    out = os.path.join(OUT, "aligned.dxf")
    velora("align", "bottom", "--offset", "2,3", "-o", out, SAMPLE_GBK,
           script="select handles %s\npoint 1000,-500\n" % " ".join(lines))
    after = entities(ezdxf.readfile(out))
    for h in lines:
        a, b = before[h].dxf, after[h].dxf
        low = min(b.start.y, b.end.y)
        check(same(low, -497.0), "align: %s lowest y %r" % (h, low))
        check(same(b.start.x - a.start.x, 2.0), "align: %s x shift" % h)
    unchanged(before, after, set(lines), "align")

    # Four texts of distinct x, so that their order along the axis is beyond doubt.
    axis, taken = [], set()
    for x, h in sorted((e.dxf.insert.x, h) for h, e in before.items()
                       if e.dxftype() == "TEXT" and e.dxf.text.startswith("轴线")):
        if x not in taken and len(axis) < 4:
            axis.append((x, h))
            taken.add(x)
    picked = [h for _, h in axis]
    out = os.path.join(OUT, "distributed.dxf")
    run = velora("distribute", "x", "-o", out, SAMPLE_GBK,
                 script="select handles %s\n" % " ".join(picked))
    after = entities(ezdxf.readfile(out))
    first, last = axis[0][0], axis[-1][0]
    for i, h in enumerate(picked):
        want = first + i * (last - first) / 3
        check(same(after[h].dxf.insert.x, want), "distribute: %s x %r, not %r" % (
            h, after[h].dxf.insert.x, want))
        check(same(after[h].dxf.insert.y, before[h].dxf.insert.y), "distribute: %s y moved" % h)
    check("moved 2 texts" in run.stdout, "distribute: report %r" % run.stdout)
    unchanged(before, after, set(picked), "distribute")


def test_tidy():
    out = os.path.join(OUT, "tidied.dxf")
    velora("tidy", "--profile", PROFILE, "--text1", "S-100", "--whole-drawing", "-o", out,
           SAMPLE_GBK, script="")
    before, after = entities(ezdxf.readfile(SAMPLE_GBK)), entities(ezdxf.readfile(out))
    frames = [h for h, e in before.items() if e.dxftype() == "INSERT" and e.attribs]
    check(len(frames) == 24, "tidy: %d frames" % len(frames))
    for h in frames:
        old = {a.dxf.tag: a for a in before[h].attribs}
        new = {a.dxf.tag: a for a in after[h].attribs}
        sheet = old["SHEET"].dxf.text  # the samples number their sheets in reading order
        check(new["DWGNO"].dxf.text == "S-100", "tidy: DWGNO %r" % new["DWGNO"].dxf.text)
        check(new["TITLE"].dxf.text == old["TITLE"].dxf.text, "tidy: TITLE changed")
        check(same(new["TITLE"].dxf.height, 5.0 * 1), "tidy: TITLE height")
        # The profile's numbers are read in single precision.
        check(math.isclose(new["TITLE"].dxf.width, 0.7, abs_tol=1e-6), "tidy: TITLE width factor")
        check(new["SHEET"].dxf.text == sheet, "tidy: SHEET %r vs %r" % (new["SHEET"].dxf.text,
                                                                        sheet))
        check(new["SHEETS"].dxf.text == "24", "tidy: SHEETS")
        check(new["PAGE"].dxf.text == "%s/24" % sheet, "tidy: PAGE %r" % new["PAGE"].dxf.text)
        check(same(new["PAGE"].dxf.height, 3.0), "tidy: PAGE height")
        check(same(new["PAGE"].dxf.insert, old["PAGE"].dxf.insert), "tidy: PAGE moved")
    unchanged(before, after, set(frames), "tidy")


def test_tidy_without_its_library():
    """The kernel binds VelAid at the tidy's first profile read: without it the command fails
    before anything changed, and the other tools still work."""
    alone = os.path.join(OUT, "without_velaid")
    os.makedirs(alone)
    here = os.path.dirname(VELORA)
    for name in os.listdir(here):
        if name == "velora" or (name.endswith(".so") and name != "libVelAid.so"):
            shutil.copy(os.path.join(here, name), alone)
    out = os.path.join(OUT, "never_tidied.dxf")
    script = os.path.join(OUT, "tidy_pick.txt")
    with open(script, "w") as f:
        f.write("select all\n")
    run = subprocess.run([os.path.join(alone, "velora"), "tidy", "--profile", PROFILE, "--input",
                          script, "-o", out, SAMPLE_GBK], capture_output=True, text=True,
                         stdin=subprocess.DEVNULL)
    check(run.returncode == 1, "tidy without VelAid exited %d" % run.returncode)
    check("libVelAid.so" in run.stderr, "tidy without VelAid: %r" % run.stderr)
    check(not os.path.exists(out), "tidy without VelAid: output written")


def test_count():
    out = os.path.join(OUT, "counted.dxf")
    run = velora("count", "--rules", "-o", out, SAMPLE_GBK,
                 script="select all\npoint 0,5000\ninteger 2\n")
    before, after = entities(ezdxf.readfile(SAMPLE_GBK)), entities(ezdxf.readfile(out))
    names = {}
    for e in before.values():
        if e.dxftype() == "INSERT":
            names[e.dxf.name] = names.get(e.dxf.name, 0) + 1
    added = [e for h, e in after.items() if h not in before]
    rules = sorted(e.dxf.start.y for e in added if e.dxftype() == "LINE")
    check(rules == [5000 + 16 * r for r in range(len(names) + 1)], "count: rules %r" % rules)
    texts = {e.dxf.text: e for e in added if e.dxftype() == "TEXT"}
    for name, n in names.items():
        check(name in texts, "count: no row for %s" % name)
    counts = sorted(int(e.dxf.text) for e in added if e.dxftype() == "TEXT" and e.dxf.text.isdigit())
    check(counts == sorted(names.values()), "count: counts %r vs %r" % (counts, names))
    check(all(same(e.dxf.height, 7.0) for e in texts.values()), "count: text height at scale 2")
    copies = [e for e in added if e.dxftype() == "INSERT"]
    check(len(copies) == len(names), "count: %d copies" % len(copies))
    check("added %d entities" % len(added) in run.stdout, "count: report %r" % run.stdout)
    unchanged(before, after, set(), "count")


def test_in_place_and_refusals():
    work = os.path.join(OUT, "in_place.dxf")
    shutil.copy(SAMPLE_GBK, work)
    original = open(work, "rb").read()
    velora("number", "--in-place", work, script="select all\ninteger 1\n")
    check(open(work + ".bak", "rb").read() == original, "in place: .bak is not the original")
    check(open(work, "rb").read() != original, "in place: drawing not saved")
    # -o naming the drawing itself is refused; the drawing stays as it was.
    edited = open(work, "rb").read()
    velora("number", "-o", work, work, script="select all\ninteger 1\n", expect=2)
    check(open(work, "rb").read() == edited, "refused -o: drawing touched")
    # A tool that fails to its caller saves nothing: one text cannot be distributed.
    text = next(h for h, e in entities(ezdxf.readfile(SAMPLE_GBK)).items()
                if e.dxftype() == "TEXT")
    out = os.path.join(OUT, "never.dxf")
    velora("distribute", "y", "-o", out, SAMPLE_GBK, script="select handles %s\n" % text,
           expect=1)
    check(not os.path.exists(out), "failed distribute: output written")
    # Command lines that cannot be right are refused as wrong usage before the drawing is opened.
    for args in (["align", "sideways", "-o", out, SAMPLE_GBK],
                 ["align", "left", "--offset", "3", "-o", out, SAMPLE_GBK],
                 ["number", "--arrange", "0;0;5", "-o", out, SAMPLE_GBK],
                 ["number", SAMPLE_GBK]):
        velora(*args, expect=2)
    run = subprocess.run([VELORA, "number", "-o", out, "--in-place", SAMPLE_GBK],
                         capture_output=True, stdin=subprocess.DEVNULL)
    check(run.returncode != 0, "-o with --in-place accepted")
    check(not os.path.exists(out), "refused command lines: output written")


def readme_samples():
    """The README's sample scripts: (command words, script) in the order written."""
    with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    block = readme.split("Sample input scripts", 1)[1].split("```text\n", 1)[1].split("```", 1)[0]
    samples = []
    for chunk in block.strip().split("\n\n"):
        lines = chunk.strip().split("\n")
        check(lines[0].startswith("# velora "), "README sample without its command: %r" % lines[0])
        samples.append((shlex.split(lines[0][2:]), "\n".join(lines[1:]) + "\n"))
    return samples


def test_readme_samples():
    """Every README sample, as written, on both sample drawings with its answers piped in: it
    changes the drawing, saves one that reads back, and the number sample renumbers only the axis
    labels it picks."""
    samples = readme_samples()
    check(len(samples) == 6, "README: %d samples" % len(samples))
    for sample in (SAMPLE_GBK, SAMPLE_UTF8):
        for words, script in samples:
            work = os.path.join(OUT, "readme")
            shutil.rmtree(work, ignore_errors=True)
            os.makedirs(work)
            drawing = os.path.join(work, "drawing.dxf")
            shutil.copy(sample, drawing)
            args = []
            skip = False
            for i, word in enumerate(words[1:]):
                if skip:
                    skip = False
                elif word == "--input":
                    skip = True  # the answers come on the pipe instead
                else:
                    args.append(os.path.join(SOURCE, word) if word.startswith("examples/") else word)
            what = "README %s on %s" % (" ".join(words[1:3]), os.path.basename(sample))
            run = subprocess.run([VELORA] + args, cwd=work, input=script, capture_output=True,
                                 text=True)
            check(run.returncode == 0, "%s exited %d: %s" % (what, run.returncode, run.stderr))
            saved = drawing if "--in-place" in args else os.path.join(work, "out.dxf")
            try:
                after = entities(ezdxf.readfile(saved))
            except (IOError, ezdxf.DXFError) as e:
                check(False, "%s: saved drawing unreadable: %s" % (what, e))
                continue
            if words[1] != "number":
                continue
            before = entities(ezdxf.readfile(sample))
            labels = {h for h, e in before.items()
                      if e.dxftype() == "TEXT" and e.dxf.text.startswith("轴线")}
            check(len(labels) == 24, "%s: %d labels" % (what, len(labels)))
            got = sorted(after[h].dxf.text for h in labels)
            want = sorted("轴线 A-%d" % n for n in range(101, 125))
            check(got == want, "%s: labels %r" % (what, got[:3]))
            unchanged(before, after, labels, what)
            check(open(drawing + ".bak", "rb").read() == open(sample, "rb").read(),
                  "%s: .bak is not the drawing before" % what)


def main():
    shutil.rmtree(OUT, ignore_errors=True)
    os.makedirs(OUT)
    for test in (test_number, test_align_and_distribute, test_tidy, test_tidy_without_its_library,
                 test_count, test_in_place_and_refusals, test_readme_samples):
        test()
    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
