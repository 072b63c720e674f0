#!/usr/bin/env python3
"""The DXF drawings of yusuan-cli read back by an independent reader (ezdxf, Debian python3-ezdxf).

Usage: dxf_read_back.py YUSUAN_CLI SOURCE_DIR. Exits 77 (skipped) when ezdxf is missing.
The sheet's numbers come from the same run's printed table, so the drawing is compared with
what the designer sees, not with a second computation.
"""
import math
import os
import re
import subprocess
import sys
import tempfile
import unittest

try:
    import ezdxf
    from ezdxf import recover
except ImportError:
    print("skipped: python3-ezdxf is not installed")
    sys.exit(77)

CLI, SOURCE = sys.argv[1], sys.argv[2]
sys.argv[1:] = []
GOLDEN = os.path.join(SOURCE, "tests", "golden")
TREE = os.path.join(GOLDEN, "detail", "tree-drawing.txt")
LAYERS = {"地面线", "管道", "检查井", "标注", "表格", "不满足设计要求"}
WORK = tempfile.TemporaryDirectory()


def run(data, *options):
    """Runs `detail` on a data file; returns the sheet rows, the messages and the drawing."""
    folder = tempfile.mkdtemp(dir=WORK.name)
    out = os.path.join(folder, "out.dxf")
    p = subprocess.run([CLI, "--program-folder", os.path.join(GOLDEN, "program"), "detail", data, "--initial",
                        "--dxf", out, *options], capture_output=True)
    stdout, stderr = p.stdout.decode("utf-8"), p.stderr.decode("utf-8")
    lines = stdout.split("\n")
    header = lines[0].split("\t")
    rows = []
    for line in lines[1:]:
        cells = line.split("\t")
        if len(cells) != len(header):
            break
        rows.append(dict(zip(header, cells)))
    doc = None
    if os.path.exists(out):
        doc, auditor = recover.readfile(out)
        assert not auditor.has_errors, [e.message for e in auditor.errors]
    return rows, stderr, doc, out


def number(text):
    return float(text)


def chainage(text):
    km, m = text.split("+")
    return int(km) * 1000 + float(m)


class Sheet:
    """The tree as the printed table has it: segments by upstream node."""

    def __init__(self, rows):
        self.rows = rows
        self.down = {}
        for r in rows:
            up, down = self.nodes(r)
            self.down[up] = (down, r)

    def nodes(self, row):
        # the table names a segment "上游-下游"; the fixture's names hold no "-"
        up, down = row["管段编号"].split("-")
        return up, down

    def branch(self, head):
        """(node, chainage, ground, incoming row, outgoing row) from head to the outfall."""
        out, node, at, incoming = [], head, 0.0, None
        while node in self.down:
            down, row = self.down[node]
            out.append((node, at, number(row["上端地面标高m"]), incoming, row))
            at += number(row["管段长度m"])
            node, incoming = down, row
        out.append((node, at, number(incoming["下端地面标高m"]), incoming, None))
        return out

    def longest(self):
        heads = [up for up in self.down if all(d != up for d, _ in self.down.values())]
        return max(heads, key=lambda h: self.branch(h)[-1][1])


def texts(doc, layer):
    return [e for e in doc.modelspace().query("TEXT") if e.dxf.layer == layer]


def align_point(t):
    return t.dxf.align_point if t.dxf.halign or t.dxf.valign else t.dxf.insert


class ProfileArea:
    """One branch's band rows and ruler, found by their texts."""

    def __init__(self, doc, top_y=None):
        table = texts(doc, "表格")
        self.rows = {t.dxf.text: align_point(t).y for t in table if t.dxf.text in
                     ("井号", "桩号", "地面标高", "管内底标高", "埋深", "覆土")}
        # ruler texts: right-aligned elevations left of the datum column
        ruler = [t for t in table if t.dxf.halign == 2]
        a, b = ruler[0], ruler[1]
        self.k = (align_point(b).y - align_point(a).y) / (number(b.dxf.text) - number(a.dxf.text))
        self.ruler = (number(a.dxf.text), align_point(a).y)
        self.table = table

    def y(self, elevation):
        return self.ruler[1] + (elevation - self.ruler[0]) * self.k

    def values(self, row, x, reach):
        """The numbers written in a band row beside the line at x."""
        found = []
        for t in self.table:
            p = align_point(t)
            if t.dxf.rotation == 90 and abs(p.y - self.rows[row]) < 1e-6 and abs(p.x - x) < reach:
                found.append((p.x, t.dxf.text))
        return [text for _, text in sorted(found)]


class ProfileDrawing(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.rows, cls.stderr, cls.doc, cls.path = run(TREE)
        cls.sheet = Sheet(cls.rows)

    def test_reads_back_without_audit_errors_and_has_the_layers(self):
        self.assertIsNotNone(self.doc, self.stderr)
        self.assertEqual(self.doc.dxfversion, "AC1009")
        self.assertEqual(self.doc.audit().has_errors, False)
        names = {layer.dxf.name for layer in self.doc.layers}
        self.assertTrue(LAYERS <= names, names)
        style = self.doc.styles.get("GB")
        self.assertEqual((style.dxf.font, style.dxf.bigfont), ("gbenor.shx", "gbcbig.shx"))

    def test_entities_per_layer(self):
        msp = self.doc.modelspace()
        branch = self.sheet.branch(self.sheet.longest())
        spans = len(branch) - 1
        count = lambda kind, layer: len([e for e in msp.query(kind) if e.dxf.layer == layer])
        self.assertEqual(count("POLYLINE", "地面线"), 1)
        # the profile's invert and crown of every span, the plan's line of every segment
        self.assertEqual(count("POLYLINE", "管道") + count("POLYLINE", "不满足设计要求"), 2 * spans)
        self.assertEqual(count("LINE", "管道") + count("LINE", "不满足设计要求"), len(self.rows))
        # a rectangle per manhole of the branch, a circle per node of the plan
        self.assertEqual(count("POLYLINE", "检查井"), len(branch))
        self.assertEqual(count("CIRCLE", "检查井"), len(self.rows) + 1)
        self.assertEqual(count("SOLID", "标注"), len(self.rows))  # a flow arrow per segment
        for e in msp.query("POLYLINE"):
            if e.dxf.layer == "检查井":
                self.assertTrue(e.is_closed)

    def test_failing_segments_are_on_their_own_layer(self):
        failing = set(re.findall(r"管段“([^”]+)”", self.stderr))
        self.assertTrue(failing, self.stderr)
        msp = self.doc.modelspace()
        plan_lines = [e for e in msp.query("LINE") if e.dxf.layer == "不满足设计要求"]
        self.assertEqual(len(plan_lines), len(failing))
        branch = self.sheet.branch(self.sheet.longest())
        on_branch = [r["管段编号"] for *_, r in branch if r and r["管段编号"] in failing]
        profile_lines = [e for e in msp.query("POLYLINE") if e.dxf.layer == "不满足设计要求"]
        self.assertEqual(len(profile_lines), 2 * len(on_branch))
        self.assertEqual(self.doc.layers.get("不满足设计要求").dxf.color, 1)

    def test_manhole_names_as_typed(self):
        branch = self.sheet.branch(self.sheet.longest())
        profile_names = [t.dxf.text for t in texts(self.doc, "检查井")]
        for node, *_ in branch:
            self.assertIn(node, profile_names)
        nodes = {n for r in self.rows for n in self.sheet.nodes(r)}
        self.assertIn("井\\4ő", nodes)  # a backslash and a letter GBK lacks, as typed
        self.assertTrue(nodes <= set(profile_names), nodes - set(profile_names))
        with open(self.path, "rb") as f:
            raw = f.read()
        self.assertIn(b"\\U+005C4\\U+0151", raw)  # escaped, not dropped
        self.assertIn("雨1".encode("gbk"), raw)

    def test_band_values_equal_the_sheet(self):
        area = ProfileArea(self.doc)
        s = 1000 / 1000  # model metres per paper millimetre at 1:1000
        branch = self.sheet.branch(self.sheet.longest())
        for node, at, ground, incoming, outgoing in branch:
            with self.subTest(node=node):
                self.assertAlmostEqual(chainage(area.values("桩号", at, 3 * s)[0]), at, delta=0.01)
                self.assertAlmostEqual(number(area.values("地面标高", at, 3 * s)[0]), ground, delta=0.01)
                inverts = [number(v) for v in area.values("管内底标高", at, 3 * s)]
                want = []
                if incoming:
                    want.append(number(incoming["下端管内底标高m"]))
                if outgoing:
                    want.append(number(outgoing["上端管内底标高m"]))
                if len(want) == 2 and abs(want[0] - want[1]) < 0.0005:
                    want = want[:1]
                self.assertEqual(len(inverts), len(want))
                for got, expected in zip(inverts, want):
                    self.assertAlmostEqual(got, expected, delta=0.01)
                for row, up, down in (("埋深", "上端埋深m", "下端埋深m"), ("覆土", "上端覆土m", "下端覆土m")):
                    got = [number(v) for v in area.values(row, at, 3 * s)]
                    want = ([number(incoming[down])] if incoming else []) + ([number(outgoing[up])] if outgoing else [])
                    self.assertTrue(got, row)
                    for g in got:
                        self.assertTrue(any(abs(g - w) <= 0.01 for w in want), (row, got, want))

    def test_polyline_vertices_within_a_millimetre(self):
        area = ProfileArea(self.doc)
        self.assertAlmostEqual(area.k, 1000 / 100, places=6)
        branch = self.sheet.branch(self.sheet.longest())
        ground = [e for e in self.doc.modelspace().query("POLYLINE") if e.dxf.layer == "地面线"][0]
        points = [v.dxf.location for v in ground.vertices]
        self.assertEqual(len(points), len(branch))
        for p, (node, at, g, _, _) in zip(points, branch):
            self.assertLess(abs(p.x - at), 0.001)
            self.assertLess(abs(p.y - area.y(g)), 0.001)
        pipes = [e for e in self.doc.modelspace().query("POLYLINE") if e.dxf.layer in ("管道", "不满足设计要求")]
        ends = {(round(v.dxf.location.x, 3), round(v.dxf.location.y, 3)) for e in pipes for v in e.vertices}
        for node, at, g, incoming, outgoing in branch[:-1]:
            d = number(outgoing["内径mm|沟W×H(m)"]) / 1000
            invert = number(outgoing["上端管内底标高m"])
            for elevation in (invert, invert + d):
                self.assertTrue(any(abs(x - at) < 0.001 and abs(y - area.y(elevation)) < 0.001 for x, y in ends),
                                (node, elevation))


class DrawingOptions(unittest.TestCase):
    def test_all_branches_draws_each_branch_once(self):
        rows, stderr, doc, _ = run(TREE, "--all-branches", "--horizontal-scale", "500", "--vertical-scale", "50")
        heads = [up for up in Sheet(rows).down if all(d != up for d, _ in Sheet(rows).down.values())]
        titles = [t.dxf.text for t in texts(doc, "标注") if t.dxf.text.startswith("雨水管道纵断面图")]
        self.assertEqual(len(titles), len(heads), titles)
        self.assertIn("横向比例 1:500  竖向比例 1:50", [t.dxf.text for t in texts(doc, "标注")])
        # every segment's invert and crown once over all profiles
        pipes = [e for e in doc.modelspace().query("POLYLINE") if e.dxf.layer in ("管道", "不满足设计要求")]
        self.assertEqual(len(pipes), 2 * len(rows))
        self.assertFalse(doc.audit().has_errors)

    def test_branch_option_starts_the_profile_there(self):
        rows, stderr, doc, _ = run(TREE, "--branch", "井\\4ő-检3")
        grounds = [e for e in doc.modelspace().query("POLYLINE") if e.dxf.layer == "地面线"]
        self.assertEqual(len(grounds), 1)
        self.assertEqual(len(list(grounds[0].vertices)), len(Sheet(rows).branch("井\\4ő")))

    def test_a_sheet_without_ground_elevations_gets_the_plan_only(self):
        rows, stderr, doc, _ = run(os.path.join(GOLDEN, "detail", "line.txt"))
        self.assertIn("未绘纵断面", stderr)
        msp = doc.modelspace()
        self.assertEqual(len([e for e in msp if e.dxf.layer == "地面线"]), 0)
        self.assertEqual(len(msp.query("CIRCLE")), len(rows) + 1)
        self.assertTrue(any(t.dxf.text.startswith("未绘纵断面") for t in texts(doc, "标注")))

    def test_the_plan_stands_at_the_node_coordinates(self):
        csv = os.path.join(GOLDEN, "detail", "tree-drawing-coordinates.csv")
        places = {}
        with open(csv, encoding="utf-8") as f:
            for line in f.read().splitlines()[1:]:
                name, x, y = line.split(",")
                places[name] = (float(x), float(y))
        rows, stderr, doc, _ = run(TREE, "--coordinates", csv)
        self.assertIn("“检9”", stderr)  # named in no segment: reported, not drawn
        nodes = {n for r in rows for n in Sheet(rows).nodes(r)}
        msp = doc.modelspace()
        centres = [(e.dxf.center.x, e.dxf.center.y) for e in msp.query("CIRCLE") if e.dxf.layer == "检查井"]
        self.assertEqual(len(centres), len(nodes))
        for node in nodes:
            x, y = places[node]
            self.assertTrue(any(abs(cx - x) < 0.001 and abs(cy - y) < 0.001 for cx, cy in centres), node)
        # each segment's plan line runs between its two nodes, stopped short by the manhole circles
        plan = [e for e in msp.query("LINE") if e.dxf.layer in ("管道", "不满足设计要求")]
        self.assertEqual(len(plan), len(rows))
        for r in rows:
            (ax, ay), (bx, by) = (places[n] for n in Sheet(rows).nodes(r))
            length = math.hypot(bx - ax, by - ay)
            ux, uy = (bx - ax) / length, (by - ay) / length

            def on_segment(p):
                along = (p.x - ax) * ux + (p.y - ay) * uy
                across = -(p.x - ax) * uy + (p.y - ay) * ux
                return abs(across) < 0.001 and 0 < along < length

            self.assertTrue(any(on_segment(e.dxf.start) and on_segment(e.dxf.end) for e in plan), r["管段编号"])
        notes = [t.dxf.text for t in texts(doc, "标注")]
        self.assertIn("检查井按设计坐标绘制（X 向东、Y 向北，m）", notes)
        # the length 50 m against 55 m between the coordinates is listed and kept, and the segment
        # stays on the pipes' layer: its design holds
        self.assertIn("管段“雨1-雨2”：管段长度 50.00 m 与两端检查井坐标间距 55.00 m 相差 5.00 m，超过 1 m", stderr)
        self.assertEqual(number([r for r in rows if r["管段编号"] == "雨1-雨2"][0]["管段长度m"]), 50)
        (ax, ay), (bx, by) = places["雨1"], places["雨2"]
        middle = ((ax + bx) / 2, (ay + by) / 2)
        line = [e for e in plan if abs((e.dxf.start.x + e.dxf.end.x) / 2 - middle[0]) < 0.001 and
                abs((e.dxf.start.y + e.dxf.end.y) / 2 - middle[1]) < 0.001]
        self.assertEqual([e.dxf.layer for e in line], ["管道"])

    def test_some_nodes_without_coordinates_keep_the_schematic_plan(self):
        folder = tempfile.mkdtemp(dir=WORK.name)
        csv = os.path.join(folder, "some.csv")
        with open(csv, "w", encoding="gbk") as f:
            f.write("检5,500000.25,3512000.5\r\n检3,499964.25,3512048.5\r\n")
        rows, stderr, doc, _ = run(TREE, "--coordinates", csv)
        plain_rows, _, plain, _ = run(TREE)
        centres = lambda d: sorted((round(e.dxf.center.x, 3), round(e.dxf.center.y, 3))
                                   for e in d.modelspace().query("CIRCLE"))
        self.assertEqual(centres(doc), centres(plain))
        notes = [t.dxf.text for t in texts(doc, "标注")]
        self.assertTrue(any(n.startswith("检查井“") and "没有坐标：全部按示意布置绘制" in n for n in notes), notes)


if __name__ == "__main__":
    unittest.main(verbosity=1)
