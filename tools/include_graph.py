#!/usr/bin/env python3
"""Prints the folder graph that the project's #include lines form and fails
when a folder includes one of a higher layer or the folders form a cycle.

Layers, highest first (a folder may include its own layer's files and any
lower layer's):
  viewer/shell
  viewer/panel, viewer/view, capture
  viewer/peer
  viewer/scene
  viewer/imaging
  platform/*          (one node per subfolder; they may use each other
                       as long as they form no cycle)
  shared
tests/, bench/ and tools/ sit above everything and are not checked.
"""
import os
import re
import sys

LAYERS = {
    "viewer/shell": 6,
    "viewer/panel": 5,
    "viewer/view": 5,
    "capture": 5,
    "viewer/peer": 4,
    "viewer/scene": 3,
    "viewer/imaging": 2,
    "platform": 1,
    "shared": 0,
}
SOURCE_ROOTS = ("viewer", "capture", "platform", "shared")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def node_of(path):
    """The graph node of a source path: viewer/<x>, platform/<x>, or the top folder."""
    parts = path.split("/")
    if parts[0] in ("viewer", "platform") and len(parts) > 2:
        return "/".join(parts[:2])
    return parts[0]


def layer_of(node):
    if node.startswith("platform/"):
        return LAYERS["platform"]
    return LAYERS.get(node)


def collect_edges(root):
    edges = {}
    for top in SOURCE_ROOTS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in files:
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(folder, name), root)
                with open(os.path.join(root, path), encoding="utf-8") as f:
                    text = f.read()
                source = node_of(path)
                for target_path in INCLUDE.findall(text):
                    if not os.path.exists(os.path.join(root, target_path)):
                        continue  # a system or generated header
                    target = node_of(target_path)
                    if target != source:
                        edges.setdefault((source, target), []).append(f"{path} -> {target_path}")
    return edges


def find_cycle(nodes, edges):
    """One cycle of the graph as a list of nodes, or None."""
    successors = {n: sorted(t for (s, t) in edges if s == n) for n in nodes}
    state = {}
    stack = []

    def visit(n):
        state[n] = "open"
        stack.append(n)
        for m in successors[n]:
            if state.get(m) == "open":
                return stack[stack.index(m):] + [m]
            if m not in state:
                found = visit(m)
                if found:
                    return found
        stack.pop()
        state[n] = "done"
        return None

    for n in sorted(nodes):
        if n not in state:
            found = visit(n)
            if found:
                return found
    return None


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    edges = collect_edges(os.path.abspath(root))
    nodes = {n for edge in edges for n in edge}
    for source in sorted(nodes, key=lambda n: (-(layer_of(n) or 0), n)):
        targets = sorted(t for (s, t) in edges if s == source)
        if targets:
            print(f"{source} -> {', '.join(targets)}")

    failures = []
    for (source, target), lines in sorted(edges.items()):
        s, t = layer_of(source), layer_of(target)
        if s is None or t is None:
            failures.append(f"{source} -> {target}: folder has no layer ({lines[0]})")
        elif t > s or (t == s and not source.startswith("platform/")):
            failures.append(f"{source} -> {target}: includes a higher or sibling layer ({lines[0]})")
    cycle = find_cycle(nodes, edges)
    if cycle:
        failures.append("cycle: " + " -> ".join(cycle))
    for failure in failures:
        print("include graph: " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
