// The gallery's grid: the entries of the page's JSON block as cards, filtered by state, modality,
// reason and free text. Every text from the report is set as text (textContent, attributes that
// are never markup), never parsed as HTML. Cards are made a chunk at a time as the page scrolls
// towards them, so a batch of any size opens at once.
"use strict";
(function () {
  const chunk = 60;
  const corners = [["TLC", "top left"], ["TRC", "top right"], ["BLC", "bottom left"],
                   ["BRC", "bottom right"]];
  const byId = (id) => document.getElementById(id);
  const entries = JSON.parse(byId("entries").textContent);
  const grid = byId("grid");
  const more = byId("more");
  const shown = byId("shown");
  const filters = {state: byId("state"), modality: byId("modality"), reason: byId("reason"),
                   text: byId("text")};
  let matching = entries;
  let made = 0;
  let searchable = null; // each entry's texts in lower case, made at the first text search

  function element(tag, className, text) {
    const node = document.createElement(tag);
    if (className)
      node.className = className;
    if (text !== undefined)
      node.textContent = text;
    return node;
  }

  function lastPart(path) {
    const parts = path.split(/[\\/]/).filter((part) => part !== "");
    return parts.length ? parts[parts.length - 1] : path;
  }

  function picture(entry) {
    const box = element("div", "picture");
    if (entry.thumb) {
      const image = element("img");
      image.loading = "lazy";
      image.decoding = "async";
      image.width = entry.w;
      image.height = entry.h;
      image.alt = "the picture of " + entry.file;
      image.src = entry.thumb;
      if (entry.image) {
        const link = element("a");
        link.href = entry.image;
        link.title = "the full image";
        link.append(image);
        box.append(link);
      } else {
        box.append(image);
      }
    } else {
      box.append(element("p", "none", entry.imageProblem ||
                                          (entry.state === "failed" ? "not drawn" : "no image")));
    }
    return box;
  }

  function facts(entry) {
    const said = [];
    if (entry.frame !== undefined)
      said.push("frame " + entry.frame);
    if (entry.fontHeight !== undefined)
      said.push("font " + entry.fontHeight + " px");
    if (entry.ms !== undefined)
      said.push(entry.ms + " ms");
    return said.join(" \u00b7 ");
  }

  function cornerNotes(entry) {
    const box = element("div", "corners");
    for (const [key, name] of corners) {
      const section = element("section");
      section.append(element("h3", null, name));
      const list = element("ol");
      const notes = entry.corners[key] || [];
      for (const note of notes) {
        const item = element("li", null, note);
        item.dir = "auto";
        list.append(item);
      }
      if (!notes.length)
        list.append(element("li", "empty", "\u2014"));
      section.append(list);
      box.append(section);
    }
    return box;
  }

  function card(entry) {
    const article = element("article", "card " + entry.state);
    const head = element("header");
    head.append(element("span", "number", "#" + entry.n), element("span", "state", entry.state));
    if (entry.modality)
      head.append(element("span", "modality", entry.modality));
    article.append(head, picture(entry));
    const name = element("h2");
    name.append(element("bdi", null, lastPart(entry.file)));
    article.append(name);
    if (lastPart(entry.file) !== entry.file)
      article.append(element("p", "path", entry.file));
    const said = facts(entry);
    if (said)
      article.append(element("p", "facts", said));
    if (entry.reason)
      article.append(element("p", "reason", entry.reason));
    if (entry.thumb === undefined && entry.imageProblem && entry.state !== "failed")
      article.append(element("p", "warning", entry.imageProblem));
    if (entry.readWithErrors)
      article.append(element("p", "warning", "read with errors: " + entry.readWithErrors));
    if (entry.frameFallback)
      article.append(element("p", "warning", entry.frameFallback));
    if (entry.corners)
      article.append(cornerNotes(entry));
    if (entry.viewer) {
      const notes = Object.entries(entry.viewer).filter(([, value]) => value !== "");
      if (notes.length) {
        const viewer = element("p", "viewer", notes.map(([key, value]) => key + ": " + value)
                                                   .join("  "));
        viewer.dir = "auto";
        article.append(viewer);
      }
    }
    return article;
  }

  function nearBottom() {
    return more.getBoundingClientRect().top < window.innerHeight + 1200;
  }

  function makeMore() {
    const cards = document.createDocumentFragment();
    const end = Math.min(matching.length, made + chunk);
    for (; made < end; ++made)
      cards.append(card(matching[made]));
    grid.append(cards);
  }

  function fill() {
    makeMore();
    if (made < matching.length && nearBottom())
      requestAnimationFrame(fill);
  }

  function textsOf(entry) {
    const texts = [entry.file, entry.state, entry.modality, entry.reason || "",
                   entry.readWithErrors || "", entry.frameFallback || "",
                   entry.imageProblem || ""];
    if (entry.corners)
      for (const [key] of corners)
        texts.push(...(entry.corners[key] || []));
    if (entry.viewer)
      texts.push(...Object.values(entry.viewer));
    return texts.join("\n").toLowerCase();
  }

  // A select's value is "" for all, else "=" and the value itself.
  function chosen(select) {
    return select && select.value !== "" ? select.value.slice(1) : null;
  }

  function apply() {
    const state = chosen(filters.state);
    const modality = chosen(filters.modality);
    const reason = chosen(filters.reason);
    const text = filters.text.value.trim().toLowerCase();
    if (text && !searchable)
      searchable = entries.map(textsOf);
    matching = entries.filter((entry, index) =>
      (state === null || entry.state === state) &&
      (modality === null || entry.modality === modality) &&
      (reason === null || (entry.state === "failed" && entry.reason === reason)) &&
      (!text || searchable[index].includes(text)));
    made = 0;
    grid.replaceChildren();
    shown.textContent = matching.length === entries.length
                          ? "all " + entries.length + " shown"
                          : matching.length + " of " + entries.length + " shown";
    if (!matching.length)
      grid.append(element("p", "nothing", "No file matches these filters."));
    fill();
  }

  // The option whose value is "=" + value, or all ("").
  function choose(select, value) {
    if (!select)
      return;
    select.value = value === null ? "" : "=" + value;
  }

  for (const select of [filters.state, filters.modality, filters.reason])
    if (select)
      select.addEventListener("change", apply);
  let typing = 0;
  filters.text.addEventListener("input", () => {
    clearTimeout(typing);
    typing = setTimeout(apply, 150);
  });
  byId("filters").addEventListener("submit", (event) => event.preventDefault());
  // The summary's counts choose their files: a state, a reason of failing, or all of them.
  byId("summary").addEventListener("click", (event) => {
    const button = event.target.closest("button[data-state], button[data-reason]");
    if (!button)
      return;
    const reason = button.dataset.reason;
    const state = reason !== undefined ? "failed" : button.dataset.state;
    choose(filters.state, state || null);
    choose(filters.reason, reason === undefined ? null : reason);
    if (!state) {
      choose(filters.modality, null);
      filters.text.value = "";
    }
    apply();
  });
  new IntersectionObserver((seen) => {
    if (seen.some((entry) => entry.isIntersecting) && made < matching.length)
      fill();
  }, {rootMargin: "1200px"}).observe(more);

  apply();
  performance.mark("gallery-first-screen");
})();
