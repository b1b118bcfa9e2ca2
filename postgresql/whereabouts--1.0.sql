-- whereabouts: where a telephone number belongs.
\echo Use "CREATE EXTENSION whereabouts" to load this file. \quit

-- The answer for a number as people write it (cleaned up first), or NULL
-- when there is none. STABLE, not IMMUTABLE: the answer follows the data
-- set, which an update may change.
CREATE FUNCTION whereabouts(number text) RETURNS text
  AS 'MODULE_PATHNAME', 'whereabouts_answer'
  LANGUAGE C STRICT STABLE PARALLEL SAFE;

-- The parts of the answer as the whereabouts command's --json prints them.
CREATE FUNCTION whereabouts_details(number text) RETURNS jsonb
  AS 'MODULE_PATHNAME', 'whereabouts_details'
  LANGUAGE C STRICT STABLE PARALLEL SAFE;
