#[derive(Error)]
#[error("{name} has {count} items, max {max}", name = .name.trim(), count = .items.len(), max = MAX)]
struct Named { name: String, items: Vec<u8> }
