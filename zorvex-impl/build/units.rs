// How the engine's sources are dealt into a few units, and the level each
// unit is compiled at.
//
// Much of the time of a small translation unit goes to the headers it shares
// with all the others, so the sources are compiled as a few units that each
// include several of them: one lane per job cargo grants, at least two and at
// most eight. The heaviest unit bounds the wall time, so the sources are
// dealt out by size. The sources that run for every token are compiled
// optimized, the rest at a level that costs less to compile: every `cargo
// check` pays for the engine's speed, a clean build once for its compile.

use std::ffi::OsStr;
use std::fs;
use std::path::{Path, PathBuf};

use crate::cargo::{num_jobs, Cargo};
use crate::compiler::Cxx;

// The sources whose loops run for every token of every derive: the token
// stream, the token buffer and its cursor, template filling and the bridge,
// and the storage every vector takes.
const HOT: [&str; 7] = [
    "token.cpp",
    "buffer.cpp",
    "parse.cpp",
    "quote.cpp",
    "bridge.cpp",
    "arena.cpp",
    "vec.cpp",
];

// The source compiled with exception handling (see unwind.h), in a unit of
// its own; the others are compiled without it, but with unwind tables so
// that an exception can pass through them.
const HANDLER: &str = "unwind.cpp";

// GCC's -O1 without the passes that cost the hot units' compile time and buy
// the engine no speed; what each one buys is in bench/log.md.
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

// GCC's -Og with a function of one caller inlined, and without the passes
// that cost compile time and buy no speed; what each one buys is in
// bench/log.md.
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

// What starting a unit costs, its headers, in bytes of source at -Og: the
// engine's headers cost about what 4 KB of its sources do.
const UNIT_START: u64 = 4_000;

// The engine's units, in the order they are started, written to OUT_DIR.
pub struct Units {
    pub files: Vec<PathBuf>,
    // The first `fast` units hold the hot sources.
    fast: usize,
    // The handler's unit; `files.len()` where there is none.
    pub handler: usize,
}

// Each C++ source under `platform` and `src` with its size, largest first,
// then by path, so that the units and the archive, and so the build, are the
// same on every machine. Every source and folder is watched.
pub fn sources(cargo: &mut Cargo, root: &Path) -> Result<Vec<(u64, PathBuf)>, String> {
    let mut sources = Vec::new();
    for dir in &["platform", "src"] {
        let dir = root.join(dir);
        // A directory watch also catches files being added or removed.
        cargo.emit_path("rerun-if-changed=", &dir);
        let Ok(entries) = fs::read_dir(&dir) else {
            return Err(format!("reading {} failed", dir.display()));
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
    sort(&mut sources);
    for (_, source) in &sources {
        cargo.emit_path("rerun-if-changed=", source);
    }
    if sources.is_empty() {
        return Err(format!("no C++ sources found under {}", root.display()));
    }
    Ok(sources)
}

impl Units {
    // Deals the sources into units and writes each unit that changed.
    pub fn write(out_dir: &Path, sources: &[(u64, PathBuf)]) -> Result<Units, String> {
        let (texts, fast, handler) = deal(sources);
        let mut files = Vec::new();
        for (i, text) in texts.iter().enumerate() {
            let unit = out_dir.join(format!("engine_unit_{i}.cpp"));
            // Rewritten only when it changes, so an unchanged unit keeps its
            // timestamp.
            let same = match fs::read_to_string(&unit) {
                Ok(old) => old == *text,
                Err(_) => false,
            };
            if !same && fs::write(&unit, text).is_err() {
                return Err(format!("writing {} failed", unit.display()));
            }
            files.push(unit);
        }
        Ok(Units {
            files,
            fast,
            handler,
        })
    }

    // The unit's level, GCC's tuned one where `tune`, and whether it handles
    // exceptions.
    pub fn flags(&self, cxx: &Cxx, tune: bool, unit: usize) -> &'static [&'static str] {
        if cxx.msvc {
            &["/O1"]
        } else if unit == self.handler {
            &["-Og"]
        } else if unit < self.fast && tune {
            &GCC_HOT
        } else if unit < self.fast {
            &["-O1", "-fno-exceptions", "-funwind-tables"]
        } else if tune {
            &GCC_COLD
        } else {
            &["-Og", "-fno-exceptions", "-funwind-tables"]
        }
    }
}

// Each of cargo's jobs is a lane. The hot units take the first lanes, then
// each other source, largest first, joins the -Og unit of the lane with the
// least work so far. A lane with a hot unit and a -Og unit runs them one
// after the other, so those -Og units are started last, the larger first.
// The handler's source has a unit of its own, after the others. In compiler
// instructions a hot source at GCC_HOT's level costs about what other code
// of its size does at GCC_COLD's, but GCC spends a little longer on each, so
// it weighs 1/16 more; at plain -O1 it would cost about 1.4 times as much, so
// hot and other sources never share a unit. Returns the units' texts, how
// many of them at the front are hot, and which one is the handler's.
fn deal(sources: &[(u64, PathBuf)]) -> (Vec<String>, usize, usize) {
    let lanes = num_jobs().clamp(2, 8).min(sources.len()).max(1);
    // The hot sources fill one unit where there are up to four lanes, two
    // where there are more.
    let hot = (if lanes <= 4 { 1 } else { 2 }).min(lanes);
    // At most eight lanes.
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
        let line = format!("#include \"{}\"\n", source.display());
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
    // Hot units, then the -Og units of lanes without one, then those of
    // the lanes with one, the larger first, then the handler's.
    let mut order = Vec::new();
    for text in &mut hot_texts {
        if !text.is_empty() {
            order.push(std::mem::take(text));
        }
    }
    let fast = order.len();
    for lane in hot..lanes {
        if cold[lane] > 0 {
            order.push(std::mem::take(&mut texts[lane]));
        }
    }
    loop {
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
        let Some(lane) = next else { break };
        cold[lane] = 0;
        order.push(std::mem::take(&mut texts[lane]));
    }
    let handler_unit = order.len();
    if !handler.is_empty() {
        order.push(handler);
    }
    (order, fast, handler_unit)
}

fn is_hot(source: &Path) -> bool {
    match source.file_name().and_then(OsStr::to_str) {
        Some(name) => HOT.contains(&name),
        None => false,
    }
}

// What lane `i` would cost with one more -Og source: a lane's first one also
// starts its unit.
fn cost(load: &[u64], cold: &[u64], i: usize) -> u64 {
    load[i] + if cold[i] == 0 { UNIT_START } else { 0 }
}

// Largest first, then by path. An insertion sort: the list is a few dozen
// files, and the standard stable sort would add 6 ms to this script's
// compile, 0.6% of a two-core clean build (bench/log.md).
fn sort(sources: &mut [(u64, PathBuf)]) {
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
