#!/usr/bin/env python3
"""Prints the benchmark figures of Google Benchmark JSON files, each beside its peer and goal.

Figures are medians of the repetitions when the files hold them. Extra JSON files of the form
{"benchmarks": [{"name": ..., "real_time": ..., "time_unit": "ms"}]} (the whole-process timings
of scripts/bench) are read the same way."""
import json
import math
import re
import sys

TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
KINDS = ["runs", "random", "tiles", "map", "sample"]


def load(paths):
    times, medians = {}, {}
    for p in paths:
        with open(p) as f:
            for b in json.load(f)["benchmarks"]:
                ms = b["real_time"] * TO_MS[b.get("time_unit", "ns")]
                entry = (ms, b.get("label", ""))
                if b.get("run_type") == "aggregate":
                    if b.get("aggregate_name") == "median":
                        medians[b["run_name"]] = entry
                elif b.get("error_occurred"):
                    continue
                else:
                    times.setdefault(b.get("run_name", b["name"]), entry)
    times.update(medians)
    return times


def row(name, ms, peer, peer_ms, ratio, goal, met, reads):
    verdict = "" if met is None else ("met" if met else "MISSED")
    peer_txt = f"{peer_ms:10.4f}" if peer_ms is not None else f"{'':10}"
    ratio_txt = f"{ratio:7.2f}" if ratio is not None else f"{'':7}"
    print(f"{name:34} {ms:10.4f}  {peer:28} {peer_txt}  {ratio_txt}  {goal:8} {verdict:6}  {reads}")


def main():
    times = load(sys.argv[1:])
    print(f"{'figure':34} {'ms':>10}  {'peer':28} {'peer ms':>10}  {'ratio':>7}  {'goal':8} {'':6}  reads as")

    def pair(ours, peer, goal, reads, inverse=False):
        if ours not in times or peer not in times:
            return None
        ms, label = times[ours]
        pms = times[peer][0]
        ratio = pms / ms if inverse else ms / pms
        op, limit = goal.split()
        limit = float(limit)
        met = ratio >= limit if op == ">=" else ratio <= limit
        row(f"{ours} {label}".strip(), ms, peer, pms, ratio, goal, met, reads)
        return ratio

    print("-- render (arg 0 start-up settings, 1 priority view, 2 markers, 3 portable, 4 AVX2, 5 AVX-512 cells)")
    pair("BM_FullRender/0", "BM_Memset16MiB", "<= 1.5", "ours / memset of 16 MiB, every render thread")
    memset = times.get("BM_Memset16MiB", (None,))[0]
    for arg in range(6):
        for name in [f"BM_FullRender/{arg}", f"BM_FullRenderOneThread/{arg}"]:
            if name in times and name != "BM_FullRender/0" and memset:
                ms = times[name][0]
                row(name, ms, "BM_Memset16MiB", memset, ms / memset, "", None, "ours / memset")
    for name in ["BM_FullRenderSampleRoom", "BM_FullRenderSampleRoomOneThread", "BM_ExportIntoMemory"]:
        peer = "BM_Memcpy16MiB" if "Export" in name else "BM_Memset16MiB"
        if name in times and peer in times:
            ms, pms = times[name][0], times[peer][0]
            row(name, ms, peer, pms, ms / pms, "", None, "ours / peer")
    print("-- render scaling: whole view of size x size, threads 1, 2, 4, all (0)")
    for size in [256, 512, 1024, 2048]:
        one = times.get(f"BM_RenderView/size:{size}/threads:1")
        for t in [1, 2, 4, 0]:
            name = f"BM_RenderView/size:{size}/threads:{t}"
            if name in times and one:
                ms = times[name][0]
                row(name, ms, "same, 1 thread", one[0], one[0] / ms, "", None, "speed-up over one thread")

    print("-- greedy encoder beside zlib deflate -6 (time ratio, lower is better)")
    ratios = []
    for k in range(5):
        r = pair(f"BM_GreedyEncode/{k}", f"BM_ZlibDeflate/{k}", "<= 1.0", f"greedy / deflate ({KINDS[k]})")
        if r:
            ratios.append(r)
    if ratios:
        geo = math.exp(sum(math.log(r) for r in ratios) / len(ratios))
        verdict = "met" if geo <= 0.5 else "MISSED"
        print(f"{'geometric mean of the kinds':34} {'':10}  {'':28} {'':10}  {geo:7.2f}  {'<= 0.5':8} {verdict:6}")
    for k in range(4):
        for kib in [1, 2, 8, 32, 64]:
            pair(f"BM_GreedyEncodeBySize/{k}/{kib}", f"BM_ZlibDeflateBySize/{k}/{kib}", "<= 1.0",
                 f"greedy / deflate, {kib} KiB")

    print("-- decoder beside zlib inflate (inflate time / ours, higher is better)")
    for k in range(5):
        pair(f"BM_Decode/{k}", f"BM_ZlibInflate/{k}", ">= 2", f"inflate / decode ({KINDS[k]})", inverse=True)
    for k in range(4):
        for kib in [1, 2, 8, 32, 64]:
            pair(f"BM_DecodeBySize/{k}/{kib}", f"BM_ZlibInflateBySize/{k}/{kib}", ">= 2",
                 f"inflate / decode, {kib} KiB", inverse=True)

    print("-- optimal encoder beside the greedy one (time ratio)")
    for k in range(5):
        pair(f"BM_OptimalEncode/{k}", f"BM_GreedyEncode/{k}", "<= 5", f"optimal / greedy ({KINDS[k]})")
    for k in range(4):
        for kib in [1, 2, 8, 32, 64]:
            pair(f"BM_OptimalEncodeBySize/{k}/{kib}", f"BM_GreedyEncodeBySize/{k}/{kib}", "<= 5",
                 f"optimal / greedy, {kib} KiB")

    print("-- the room picture as PNG beside the same as BMP (time ratio)")
    pair("BM_PngExport", "BM_BmpExport", "<= 1.5", "PNG / BMP, into memory")
    pair("BM_PngExportToFile", "BM_BmpExportToFile", "<= 1.5", "PNG / BMP, into files")

    print("-- whole processes and loads")
    if "varnel info" in times:
        ms = times["varnel info"][0]
        floor = times.get("true")
        row("varnel info (whole process)", ms, "true (a process doing nothing)", floor[0] if floor else None,
            ms / floor[0] if floor else None, "<= 6 ms", ms <= 6.0, "milliseconds, absolute goal")
    for pattern, limit in [(r"BM_RoomLoad.*", 2.0), (r"BM_ScrollStrip.*", 0.2), (r"BM_World/.*", 300.0),
                           (r"BM_AllThumbnails.*", 1000.0), (r"BM_Load.*", 100.0), (r"BM_ObjectsOf.*", 100.0),
                           (r"BM_UsedMap.*", 50.0)]:
        for name, (ms, label) in sorted(times.items()):
            if re.fullmatch(pattern, name):
                row(f"{name} {label}".strip(), ms, "(absolute)", None, None, f"< {limit}", ms < limit, "ms")


if __name__ == "__main__":
    main()
