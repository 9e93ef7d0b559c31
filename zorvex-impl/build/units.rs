// How the sources are dealt into units, and the level each unit is compiled
// at.

use std::fs;
use std::path::{Path, PathBuf};

use crate::compiler::Cxx;
use crate::jobs::num_jobs;
use crate::out::fail;
use crate::text::{cat, listed};

// Much of the time of a small translation unit goes to the headers it
// shares with all the others, so the sources are compiled as a few units
// that each include several of them: one lane per job cargo grants, at
// least two and at most eight. Measured at -O1 with std::vector, std::string and
// std::string_view (wall / CPU, same machine):
//
//   1 unit, 1 core     21.3 s / 20.4 s
//   2 units, 2 cores   13.3 s / 23 s      3 or 4 units on 2 cores: 14-18 s
//   4 units, 15 cores  7.5-10.5 s / 25-32 s
//   8 units, 15 cores  10.5-11.6 s / 45 s
//
// Without those headers a unit costs much less to start, and with the hot
// sources at -O1 and the rest at -Og the build script's run at -j15 takes
// 2.6 s with four units and 1.9 s with eight. The heaviest unit bounds the
// wall time, so sources are dealt out by size.
fn unit_count() -> usize {
    num_jobs().clamp(2, 8)
}

// The sources whose loops run for every token of every derive: the token
// stream, the token buffer and its cursor, template filling and the bridge,
// and the storage every vector takes. They are compiled optimized; the rest,
// which runs a few times per derive, at a level that costs less to compile.
const HOT: [&str; 7] = [
    "token.cpp",
    "buffer.cpp",
    "parse.cpp",
    "quote.cpp",
    "bridge.cpp",
    "arena.cpp",
    "vec.cpp",
];

// How many units hold the hot sources. Those are the first units, and the
// only ones compiled -O1.
fn hot_units(lanes: usize) -> usize {
    if lanes <= 4 {
        1
    } else {
        2
    }
}

// The first `fast` units are -O1, the rest -Og. Only the unit `handler`
// (see unwind.h) is compiled with exception handling; the others without
// it, but with unwind tables so that an exception can pass through them.
pub fn unit_flags(cxx: &Cxx, unit: usize, fast: usize, handler: usize) -> &'static [&'static str] {
    if cxx.msvc {
        &["/O1"]
    } else if unit == handler {
        &["-Og"]
    } else if unit < fast && cxx.tune {
        &GCC_HOT
    } else if unit < fast {
        &["-O1", "-fno-exceptions", "-funwind-tables"]
    } else if cxx.tune {
        &GCC_COLD
    } else {
        &["-Og", "-fno-exceptions", "-funwind-tables"]
    }
}

// GCC's -O1 for the hot units, without the passes that cost their compile
// time and buy the engine nothing. Each was measured alone and among the
// others (g++ 12, the hot unit of a two-job build, and the engine replaying
// 1,000 derives): together they take 22% off the hot unit's compile (3293 M
// -> 2585 M instructions) and the engine runs as fast as at plain -O1
// (within 0.05%). Leaving any one of them out costs 9 M (the smallest) to
// 123 M (-fno-tree-pta) more compile. The passes whose absence slows the
// engine stay: jump threading, dominator optimizations, branch
// probabilities, copying loop headers, shrink-wrapping. The last six,
// measured the same way on the current sources, take 6.7% more off the hot
// unit (2547 M -> 2377 M) for an engine 1.1% slower (165.4 M -> 167.2 M
// instructions replaying); -fno-ipa-modref would take 19 M more, but GCC 10
// lacks it. GCC 10 has every one of these flags.
const GCC_HOT: [&str; 27] = [
    "-O1",
    "-fno-tree-pta",
    "-fno-tree-ccp",
    "-fno-dse",
    "-fno-tree-dse",
    "-fno-lifetime-dse",
    "-fno-if-conversion",
    "-fno-if-conversion2",
    "-fno-move-loop-invariants",
    "-fno-tree-loop-im",
    "-fno-tree-loop-ivcanon",
    "-fno-tree-scev-cprop",
    "-fno-tree-slsr",
    "-fno-tree-copy-prop",
    "-fno-forward-propagate",
    "-fno-reorder-blocks",
    "-fno-combine-stack-adjustments",
    "-fno-compare-elim",
    "--param=max-combine-insns=2",
    "-fno-tree-fre",
    "-fira-region=one",
    "-fno-cprop-registers",
    "-fno-tree-sink",
    "-fno-ipa-pure-const",
    "-fno-tree-reassoc",
    "-fno-exceptions",
    "-funwind-tables",
];

// GCC's -Og for the other units, measured the same way on the two -Og units
// of a two-job build. GCC's -Og keeps a static function that has one caller
// out of line: inlined, the units compile in 1% fewer instructions and the
// engine runs 1.3% faster. Without the passes after it as well, the units
// compile in 12-13% fewer instructions (5374 M -> 4741 M and 2501 M -> 2201
// M) and the engine runs 1% faster still. The set was measured as a whole,
// as what one pass does to the engine's speed depends on which others are
// off. The early inliner, frame pointer omission and jump threading stay:
// without them the units cost more to compile.
const GCC_COLD: [&str; 18] = [
    "-Og",
    "-finline-functions-called-once",
    "-fno-forward-propagate",
    "-fno-guess-branch-probability",
    "-fno-cprop-registers",
    "-fno-tree-ccp",
    "-fno-dce",
    "-fno-lifetime-dse",
    "-fno-reorder-blocks",
    "-fno-ipa-pure-const",
    "-fira-region=one",
    "-fno-tree-dominator-opts",
    "-fno-compare-elim",
    "-fno-combine-stack-adjustments",
    "-fno-tree-copy-prop",
    "-fno-tree-fre",
    "-fno-exceptions",
    "-funwind-tables",
];

// The source compiled with exception handling, in a unit of its own.
const HANDLER: &str = "unwind.cpp";

fn is_hot(source: &Path) -> bool {
    match source.file_name() {
        Some(name) => match name.to_str() {
            Some(name) => listed(&HOT, name),
            None => false,
        },
        None => false,
    }
}

// What starting a unit costs, its headers, in bytes of source at -Og: the
// engine's headers take 139 M compiler instructions, about what 4 KB of its
// sources do.
const UNIT_START: u64 = 4_000;

// In compiler instructions, a hot source at GCC_HOT's level costs about what
// other code of its size does at GCC_COLD's (0.97 times; 1.4 times at plain
// -O1 against plain -Og), though GCC spends 1.08 times as long on each of
// its instructions, so it weighs 1.06. Another source at -O1 costs about 1.85 times, so hot and
// other sources never share a unit. Each of cargo's jobs is a lane: the
// hot units take the first lanes, then each other source, largest first,
// joins the -Og unit of the lane with the least work so far. A lane with a
// hot unit and a -Og unit runs them one after the other, so those -Og units
// are started last, the larger first. The handler source has a unit of its
// own, after the others. Returns the units, how many of them at the front are
// hot, and which one is the handler's.
pub fn unity_units(out_dir: &Path, sources: &[(u64, PathBuf)]) -> (Vec<PathBuf>, usize, usize) {
    let lanes = unit_count().min(sources.len()).max(1);
    let hot = hot_units(lanes).min(lanes);
    // At most eight lanes (see unit_count).
    let mut load = [0u64; 8];
    let mut cold = [0u64; 8];
    let mut hot_texts = Vec::new();
    let mut texts = Vec::new();
    for lane in 0..lanes {
        if lane < hot {
            hot_texts.push(String::new());
        }
        texts.push(String::new());
    }
    let mut handler = String::new();
    for (size, source) in sources {
        let line = cat(&["#include \"", &source.to_string_lossy(), "\"\n"]);
        if matches!(source.file_name(), Some(name) if name == HANDLER) {
            handler = line;
        } else if is_hot(source) {
            let mut lane = 0;
            for i in 1..hot {
                if load[i] < load[lane] {
                    lane = i;
                }
            }
            if hot_texts[lane].is_empty() {
                load[lane] += UNIT_START;
            }
            load[lane] += size + size / 16;
            hot_texts[lane] += &line;
        } else {
            let mut lane = 0;
            for i in 1..lanes {
                if cost(&load, &cold, i) < cost(&load, &cold, lane) {
                    lane = i;
                }
            }
            load[lane] = cost(&load, &cold, lane) + size;
            cold[lane] += size;
            texts[lane] += &line;
        }
    }
    // Hot units, then the -Og units of lanes without one, then the rest.
    let mut order: Vec<String> = Vec::new();
    for text in &mut hot_texts {
        if !text.is_empty() {
            order.push(std::mem::take(text));
        }
    }
    let fast = order.len();
    for lane in 0..lanes {
        if lane >= hot && cold[lane] > 0 {
            order.push(std::mem::take(&mut texts[lane]));
        }
    }
    for _ in 0..hot {
        let mut next = None;
        for lane in 0..hot {
            let larger = match next {
                Some(n) => cold[lane] > cold[n],
                None => true,
            };
            if cold[lane] > 0 && larger {
                next = Some(lane);
            }
        }
        if let Some(lane) = next {
            cold[lane] = 0;
            order.push(std::mem::take(&mut texts[lane]));
        }
    }
    let handler_unit = order.len();
    if !handler.is_empty() {
        order.push(handler);
    }
    let mut units = Vec::new();
    for text in &order {
        let text = text.as_str();
        let unit = out_dir.join(cat(&["engine_unit_", &units.len().to_string(), ".cpp"]));
        // Rewritten only when it changes, so an unchanged unit keeps its
        // timestamp.
        let same = match fs::read_to_string(&unit) {
            Ok(old) => old == text,
            Err(_) => false,
        };
        if !same && fs::write(&unit, text).is_err() {
            fail(&["writing ", &unit.to_string_lossy(), " failed"]);
        }
        units.push(unit);
    }
    (units, fast, handler_unit)
}

// What lane `i` would cost with one more -Og source: a lane's first one
// also starts its unit.
fn cost(load: &[u64], cold: &[u64], i: usize) -> u64 {
    load[i] + if cold[i] == 0 { UNIT_START } else { 0 }
}

// Each C++ source under `dir` with its size.
pub fn cpp_sources(dir: &Path, sources: &mut Vec<(u64, PathBuf)>) {
    let Ok(entries) = fs::read_dir(dir) else {
        fail(&["reading ", &dir.to_string_lossy(), " failed"]);
    };
    for entry in entries {
        let Ok(entry) = entry else { continue };
        let path = entry.path();
        if matches!(path.extension(), Some(ext) if ext == "cpp") {
            let size = match fs::metadata(&path) {
                Ok(meta) => meta.len(),
                Err(_) => 0,
            };
            sources.push((size, path));
        }
    }
}
// Largest first, then by path, so the units and the archive, and so the
// build, are the same on every machine. An insertion sort: the list is a
// few dozen files, and the standard sorts would be most of this script's
// own compile time.
pub fn sort_sources(sources: &mut [(u64, PathBuf)]) {
    for i in 1..sources.len() {
        let mut j = i;
        while j > 0
            && (sources[j].0 > sources[j - 1].0
                || (sources[j].0 == sources[j - 1].0 && sources[j].1 < sources[j - 1].1))
        {
            sources.swap(j, j - 1);
            j -= 1;
        }
    }
}
