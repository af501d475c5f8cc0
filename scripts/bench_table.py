#!/usr/bin/env python3
"""Prints the benchmark figures of Google Benchmark JSON files, each beside its peer."""
import json
import re
import sys

# (ours, peer, how the ratio reads, target)
PAIRS = [
    (r"BM_Decode/(.*)", r"BM_ZlibInflate/{}", "zlib inflate time / ours (higher is better)", ">= 2"),
    (r"BM_GreedyEncode/(.*)", r"BM_ZlibDeflate/{}", "ours / zlib deflate -6 time", "<= 0.5"),
    (r"BM_OptimalEncode/(.*)", r"BM_GreedyEncode/{}", "optimal / greedy time", "<= 10"),
    (r"BM_FullRender(.*)", r"BM_Memset16MiB", "ours / memset of 16 MiB", "<= 1.5"),
    (r"BM_ExportIntoMemory(.*)", r"BM_Memcpy16MiB", "ours / memcpy of 16 MiB", ""),
    (r"BM_PngExport(.*)", r"BM_BmpExport{}", "PNG / BMP export time", "<= 1.5"),
]
ABSOLUTE = [(r"BM_RoomLoad.*", 2.0, "ms"), (r"BM_ScrollStrip.*", 0.2, "ms")]
TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def load(paths):
    times = {}
    for p in paths:
        with open(p) as f:
            for b in json.load(f)["benchmarks"]:
                if b.get("run_type", "iteration") != "iteration":
                    continue
                name = b["name"]
                label = b.get("label", "")
                times[name] = (b["real_time"] * TO_MS[b.get("time_unit", "ns")], label)
    return times


def main():
    times = load(sys.argv[1:])
    print(f"{'benchmark':34} {'ms':>10}  {'peer':28} {'peer ms':>10}  {'ratio':>7}  target / reads as")
    used = set()
    for ours, peer, reads, target in PAIRS:
        for name, (ms, label) in sorted(times.items()):
            m = re.fullmatch(ours, name)
            if not m:
                continue
            peer_name = peer.format(*m.groups()) if "{}" in peer else peer
            if peer_name not in times:
                continue
            peer_ms = times[peer_name][0]
            ratio = peer_ms / ms if reads.startswith("zlib inflate") else ms / peer_ms
            shown = f"{name} {label}".strip()
            print(f"{shown:34} {ms:10.4f}  {peer_name:28} {peer_ms:10.4f}  {ratio:7.2f}  {target}  ({reads})")
            used.add(name)
    for pattern, limit, unit in ABSOLUTE:
        for name, (ms, label) in sorted(times.items()):
            if re.fullmatch(pattern, name):
                shown = f"{name} {label}".strip()
                print(f"{shown:34} {ms:10.4f}  {'(absolute)':28} {'':10}  {'':7}  < {limit} {unit}")


if __name__ == "__main__":
    main()
